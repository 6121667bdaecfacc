#pragma once

#include <QAbstractListModel>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The terms gate's documents with their check boxes, one row each (roles
// title and checked). A box that changes announces its own row only.
class TermsDocumentList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The terms gate owns its documents")

public:
    enum Role { TitleRole = Qt::UserRole + 1, CheckedRole };
    Q_ENUM(Role)

    struct Document {
        QString title;
        QUrl url;
    };

    explicit TermsDocumentList(std::vector<Document> documents, QObject* parent = nullptr);

    const std::vector<Document>& documents() const { return m_documents; }
    const std::vector<bool>& checks() const { return m_checks; }
    bool allChecked() const;
    // False for an index out of range or a box already so.
    bool setChecked(int index, bool checked);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<Document> m_documents;
    std::vector<bool> m_checks;
};
