#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// A list model over a vector of rows: it owns the rows, publishes the roles of
// its table and answers rowCount(); a model built on it says only what each
// role of a row reads (roleData) and how a new list replaces the old one.
//
// The replacements keep what a view shows in place: a row that did not change
// is not told, so a delegate keeps its own state (hover, an open popover) and
// a long list keeps its scroll position. Main thread.
//
// A model declares its base with ROW_LIST_MODEL(Row): moc and the QML type
// registrar cannot see through a template base, and to them the model is the
// QAbstractListModel it is (the template adds no meta-object of its own).
template<typename Row>
class RowListModel : public QAbstractListModel {
public:
    // What a keyed replacement does with rows whose key the old list lacks.
    enum class Newcomers {
        insert, // inserted at their place
        reset,  // the list starts over, as for a new scan
    };

    // Scattered leavers past this many runs start the list over: one reset is
    // cheaper for a view than thousands of separate removals.
    static constexpr std::size_t mostRemovedRuns = 64;

    RowListModel(QHash<int, QByteArray> roleTable, QObject* parent)
        : QAbstractListModel(parent)
        , m_roleTable(std::move(roleTable))
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()))
            return {};
        return roleData(m_rows[std::size_t(index.row())], role);
    }

    QHash<int, QByteArray> roleNames() const override { return m_roleTable; }

    const std::vector<Row>& rows() const { return m_rows; }

protected:
    // The value of `role` for `row`; an unknown role is an empty QVariant.
    virtual QVariant roleData(const Row& row, int role) const = 0;

    // Rows matched by position: a row unlike its predecessor (`same` false) is
    // told, the extra rows at the end are inserted or removed in one go. The
    // new row is always taken, so state that `same` does not compare (a
    // closure over the newest data) follows too.
    template<typename Same = std::equal_to<>>
    void replaceRowsInPlace(std::vector<Row> next, Same same = {})
    {
        const std::size_t common = std::min(next.size(), m_rows.size());
        for (std::size_t row = 0; row < common; ++row) {
            const bool changed = !same(m_rows[row], next[row]);
            m_rows[row] = std::move(next[row]);
            if (changed)
                rowsChanged(int(row), int(row));
        }
        if (next.size() > m_rows.size()) {
            beginInsertRows({}, int(m_rows.size()), int(next.size()) - 1);
            std::move(next.begin() + std::ptrdiff_t(m_rows.size()), next.end(), std::back_inserter(m_rows));
            endInsertRows();
        } else if (next.size() < m_rows.size()) {
            beginRemoveRows({}, int(next.size()), int(m_rows.size()) - 1);
            m_rows.erase(m_rows.begin() + std::ptrdiff_t(next.size()), m_rows.end());
            endRemoveRows();
        }
    }

    // Rows matched by `keyOf`: rows whose key left are removed (each run of
    // neighbours at once), newcomers are inserted at their place or start the
    // list over, and a kept row unequal to its new value is told. Kept rows
    // that changed their order start the list over. Returns false when the
    // list started over.
    template<typename KeyOf>
    bool replaceRowsByKey(std::vector<Row> next, KeyOf keyOf, Newcomers newcomers)
    {
        const KeyedMatch match = matchByKey(next, keyOf);
        const std::vector<std::pair<int, int>> leavers = runsOfLeavers(match.kept);
        if (!match.keptInOrder || (match.hasNewcomers && newcomers == Newcomers::reset)
            || leavers.size() > mostRemovedRuns) {
            resetRows(std::move(next));
            return false;
        }
        // From the last, so the rows still to remove keep their numbers.
        for (auto run = leavers.rbegin(); run != leavers.rend(); ++run) {
            beginRemoveRows({}, run->first, run->second);
            m_rows.erase(m_rows.begin() + run->first, m_rows.begin() + run->second + 1);
            endRemoveRows();
        }
        for (std::size_t row = 0; row < next.size(); ++row) {
            if (row < m_rows.size() && std::invoke(keyOf, m_rows[row]) == std::invoke(keyOf, next[row])) {
                if (!(m_rows[row] == next[row])) {
                    m_rows[row] = std::move(next[row]);
                    rowsChanged(int(row), int(row));
                }
                continue;
            }
            beginInsertRows({}, int(row), int(row));
            m_rows.insert(m_rows.begin() + std::ptrdiff_t(row), std::move(next[row]));
            endInsertRows();
        }
        return true;
    }

    void resetRows(std::vector<Row> next)
    {
        beginResetModel();
        m_rows = std::move(next);
        endResetModel();
    }

    // `row` takes `value`; the view is told of `roles` (every role when empty).
    void setRow(int row, Row value, const QList<int>& roles = {})
    {
        m_rows[std::size_t(row)] = std::move(value);
        rowsChanged(row, row, roles);
    }

    void removeRowAt(int row)
    {
        beginRemoveRows({}, row, row);
        m_rows.erase(m_rows.begin() + row);
        endRemoveRows();
    }

    // Rows that keep their identity but show changed state.
    void rowsChanged(int first, int last, const QList<int>& roles = {})
    {
        Q_EMIT dataChanged(index(first), index(last), roles);
    }

    void allRowsChanged(const QList<int>& roles = {})
    {
        if (!m_rows.empty())
            rowsChanged(0, int(m_rows.size()) - 1, roles);
    }

private:
    struct KeyedMatch {
        std::vector<bool> kept; // per shown row: its key is in the new list
        bool keptInOrder = true;
        bool hasNewcomers = false;
    };

    template<typename KeyOf>
    KeyedMatch matchByKey(const std::vector<Row>& next, KeyOf keyOf) const
    {
        using Key = std::decay_t<decltype(std::invoke(keyOf, std::declval<const Row&>()))>;
        std::map<Key, std::size_t> shownAt;
        for (std::size_t row = 0; row < m_rows.size(); ++row)
            shownAt.emplace(std::invoke(keyOf, m_rows[row]), row);
        KeyedMatch match{std::vector<bool>(m_rows.size(), false)};
        std::optional<std::size_t> lastKept;
        for (const Row& row : next) {
            const auto found = shownAt.find(std::invoke(keyOf, row));
            if (found == shownAt.end()) {
                match.hasNewcomers = true;
                continue;
            }
            if (lastKept && found->second <= *lastKept)
                match.keptInOrder = false;
            lastKept = found->second;
            match.kept[found->second] = true;
        }
        return match;
    }

    // First and last row of each run of neighbours that `kept` lets go.
    static std::vector<std::pair<int, int>> runsOfLeavers(const std::vector<bool>& kept)
    {
        std::vector<std::pair<int, int>> runs;
        for (std::size_t row = 0; row < kept.size(); ++row) {
            if (kept[row])
                continue;
            if (!runs.empty() && runs.back().second == int(row) - 1)
                runs.back().second = int(row);
            else
                runs.emplace_back(int(row), int(row));
        }
        return runs;
    }

    QHash<int, QByteArray> m_roleTable;
    std::vector<Row> m_rows;
};

#ifdef Q_MOC_RUN
#define ROW_LIST_MODEL(Row) QAbstractListModel
#else
#define ROW_LIST_MODEL(Row) RowListModel<Row>
#endif
