#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <vector>

class JunkGroupViewModel;

// The junk review's five category rows of the All view. The review model
// hands it the groups after each change; only the rows whose figures or
// selection changed are told.
class JunkGroupListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The junk review owns its rows")

public:
    enum Role { GroupIdRole = Qt::UserRole + 1, TitleRole, IconRole, IsSelectedRole, FilesTextRole, SizeTextRole };
    Q_ENUM(Role)

    struct Row {
        QString id;
        QString title;
        QString icon;
        bool isSelected = false;
        std::int64_t totalFiles = 0;
        std::int64_t totalSizeBytes = 0;

        bool operator==(const Row&) const = default;
    };

    explicit JunkGroupListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void show(const std::vector<JunkGroupViewModel>& groups);
    const std::vector<Row>& rows() const { return m_rows; }

private:
    std::vector<Row> m_rows;
};
