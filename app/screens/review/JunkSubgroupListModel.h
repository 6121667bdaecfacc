#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <vector>

class JunkSubgroupViewModel;

// The folder rows of the category the junk review shows. Removing cleaned
// folders removes their rows; a changed selection is told row by row.
class JunkSubgroupListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The junk review owns its rows")

public:
    enum Role {
        SubgroupIdRole = Qt::UserRole + 1,
        TitleRole,
        DescriptionRole,
        IconRole,
        IsSelectedRole,
        FilesTextRole,
        SizeTextRole
    };
    Q_ENUM(Role)

    struct Row {
        QString id;
        QString title;
        QString description;
        QString icon;
        bool isSelected = false;
        std::int64_t fileCount = 0;
        std::int64_t totalSizeBytes = 0;

        bool operator==(const Row&) const = default;
    };

    explicit JunkSubgroupListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void show(const std::vector<JunkSubgroupViewModel>& subgroups);
    const std::vector<Row>& rows() const { return m_rows; }

private:
    std::vector<Row> m_rows;
};
