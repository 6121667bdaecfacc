/*
 * Tests RowListModel through ItemListModel, a small subclass that makes its protected replace
 * methods public and maps two roles to an Item's key and value. Each case fills a model from a
 * "before" text, attaches a SignalLog, replaces the rows with an "after" text, then compares the
 * final rows and the heard signals with the expected ones. Meanwhile QAbstractItemModelTester
 * stops the test on any signal that disagrees with the rows. The tests cover matching by key
 * (newcomers inserted or forcing a reset), the limit on scattered removals, matching by position,
 * and the published role table.
 */
#include "engine/viewmodel/RowListModel.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace {

// A row: its key, and a value whose change is a changed row.
struct Item {
    QString key;
    int value = 0;
    // The defaulted equality compares both key and value, so rows() == kept in
    // ManyScatteredLeaversStartOver checks whole rows, not just keys.
    bool operator==(const Item&) const = default;
};

class ItemListModel : public RowListModel<Item> {
public:
    // Roles start above Qt::UserRole so they cannot clash with Qt's own roles; roleData answers
    // those, such as DisplayRole, with an empty QVariant.
    enum Role { KeyRole = Qt::UserRole + 1, ValueRole };

    // The role table handed to the base is what roleNames() returns, as PublishesItsRoleTable
    // checks; the parent is null.
    ItemListModel()
        : RowListModel({{KeyRole, "key"}, {ValueRole, "value"}}, nullptr)
    {
    }

    using RowListModel::Newcomers;
    using RowListModel::replaceRowsByKey;
    using RowListModel::replaceRowsInPlace;

    // Fixes the match key to Item::key: two rows with the same key are the same row, and a
    // different value makes it a changed row rather than a removal plus an insertion.
    void replaceByKey(std::vector<Item> next, Newcomers newcomers) { replaceRowsByKey(std::move(next), &Item::key, newcomers); }

private:
    QVariant roleData(const Item& item, int role) const override
    {
        switch (role) {
        case KeyRole: return item.key;
        case ValueRole: return item.value;
        default: return {};
        }
    }
};

// "a1 b1 c1": rows with keys a, b, c and value 1 each.
std::vector<Item> items(const QString& text)
{
    std::vector<Item> rows;
    // The first character is the key and the rest the value, so "b12" gives key "b" and value 12;
    // SkipEmptyParts turns "" into no rows, which the "from nothing" and "to nothing" cases rely
    // on.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        rows.push_back({word.left(1), word.mid(1).toInt()});
    return rows;
}

// Turns rows back into the case notation, so the final rows compare as one string with the case's
// "after" text.
QString text(const std::vector<Item>& rows)
{
    QStringList words;
    for (const Item& row : rows)
        words << row.key + QString::number(row.value);
    return words.join(QLatin1Char(' '));
}

// What a view heard, one entry a signal: "removed 1-2", "inserted 0-0",
// "changed 3-3", "reset".
class SignalLog {
public:
    explicit SignalLog(ItemListModel& model)
    {
        const auto range = [this](const char* what) {
            // The string literal outlives the connection, so capturing the pointer "what" stays
            // valid for every later signal.
            return [this, what](const QModelIndex&, int first, int last) {
                lines << QStringLiteral("%1 %2-%3").arg(QLatin1String(what)).arg(first).arg(last);
            };
        };
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, range("removed"));
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, range("inserted"));
        // Only the rows of the top-left and bottom-right indexes are logged; the changed roles are
        // ignored.
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [this](const QModelIndex& first, const QModelIndex& last) {
            lines << QStringLiteral("changed %1-%2").arg(first.row()).arg(last.row());
        });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { lines << QStringLiteral("reset"); });
    }

    QStringList lines;
};

struct Case {
    const char* name;
    const char* before;
    const char* after;
    QStringList heard;
};

// The log is attached only after the first replace, so the signals from filling the "before" rows
// are not heard and only the step from before to after is compared.
void runCase(const Case& c, const std::function<void(ItemListModel&, std::vector<Item>)>& replace)
{
    ItemListModel model;
    // Checks every signal against the rows the model shows before and after it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    replace(model, items(QString::fromLatin1(c.before)));
    SignalLog log(model);
    replace(model, items(QString::fromLatin1(c.after)));
    EXPECT_EQ(text(model.rows()), QString::fromLatin1(c.after)) << c.name;
    EXPECT_EQ(log.lines, c.heard) << c.name;
    // Checks that data() serves the new values for every row once the signals are over, not just
    // that rows() holds them.
    ASSERT_EQ(model.rowCount(), int(model.rows().size()));
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(model.data(model.index(row), ItemListModel::ValueRole).toInt(), model.rows()[std::size_t(row)].value);
}

} // namespace

TEST(RowListModelTest, ByKeyTellsEachChangeAsTheSmallestSignals)
{
    // Removals come first, in descending row order so earlier row numbers still name the same
    // rows; changes follow using row numbers after the removals, e.g. "a leaver and a change"
    // reports a at row 0.
    const Case cases[] = {
        {"the same rows", "a1 b1 c1", "a1 b1 c1", {}},
        {"a changed value", "a1 b1 c1", "a1 b2 c1", {"changed 1-1"}},
        {"a leaver", "a1 b1 c1", "a1 c1", {"removed 1-1"}},
        {"neighbours leave at once", "a1 b1 c1 d1", "a1 d1", {"removed 1-2"}},
        {"separate leavers, the last first", "a1 b1 c1 d1 e1", "a1 c1 e1", {"removed 3-3", "removed 1-1"}},
        {"a leaver and a change", "a1 b1 c1", "a2 c1", {"removed 1-1", "changed 0-0"}},
        {"a newcomer at its place", "a1 c1", "a1 b1 c1", {"inserted 1-1"}},
        {"newcomers at the ends", "b1", "a1 b1 c1", {"inserted 0-0", "inserted 2-2"}},
        {"from nothing", "", "a1 b1", {"inserted 0-0", "inserted 1-1"}},
        {"to nothing", "a1 b1", "", {"removed 0-1"}},
        {"a newcomer in a leaver's place", "a1 b1 c1", "a1 x1 c1", {"removed 1-1", "inserted 1-1"}},
        {"a move", "a1 b1 c1", "c1 a1 b1", {"reset"}},
        {"a swap with a change", "a1 b1", "b2 a1", {"reset"}},
    };
    for (const Case& c : cases)
        runCase(c, [](ItemListModel& model, std::vector<Item> next) {
            model.replaceByKey(std::move(next), ItemListModel::Newcomers::insert);
        });
}

TEST(RowListModelTest, ByKeyWithoutNewcomersStartsOverForAnyNewRow)
{
    // With Newcomers::reset, any key absent from the old rows forces a reset, but removals still
    // come as removals; in "leavers still leave" c moves from row 2 to 1 after b goes, hence
    // "changed 1-1".
    const Case cases[] = {
        {"leavers still leave", "a1 b1 c1", "a1 c2", {"removed 1-1", "changed 1-1"}},
        {"a newcomer", "a1 b1", "a1 b1 c1", {"reset"}},
        {"a new list", "a1 b1", "x1 y1", {"reset"}},
    };
    for (const Case& c : cases)
        runCase(c, [](ItemListModel& model, std::vector<Item> next) {
            model.replaceByKey(std::move(next), ItemListModel::Newcomers::reset);
        });
}

TEST(RowListModelTest, ManyScatteredLeaversStartOver)
{
    constexpr std::size_t runs = ItemListModel::mostRemovedRuns;
    std::vector<Item> rows;
    // 2 * runs + 2 rows keyed "0", "1", … with the row index as value, enough to leave runs + 1
    // separate gaps.
    for (std::size_t row = 0; row < 2 * runs + 2; ++row)
        rows.push_back({QString::number(row), int(row)});
    // Every other row leaves: one run more than the limit, then exactly the limit.
    const auto everyOtherLeaving = [&](std::size_t leavingRuns) {
        std::vector<Item> kept;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            // Keeps the even rows and everything from row 2 * leavingRuns on, so rows 1, 3, …, 2 *
            // leavingRuns - 1 leave, each a run of its own; with leavingRuns 2, rows 1 and 3
            // leave.
            if (row % 2 == 0 || row >= 2 * leavingRuns)
                kept.push_back(rows[row]);
        }
        return kept;
    };
    const struct {
        std::size_t leavingRuns;
        bool startsOver;
    } cases[] = {{runs + 1, true}, {runs, false}};
    for (const auto& c : cases) {
        ItemListModel model;
        // Fills the model in place before the log is attached, so only the by-key update is heard.
        model.replaceRowsInPlace(rows);
        SignalLog log(model);
        const std::vector<Item> kept = everyOtherLeaving(c.leavingRuns);
        model.replaceByKey(kept, ItemListModel::Newcomers::insert);
        EXPECT_EQ(model.rows(), kept) << c.leavingRuns;
        if (c.startsOver)
            EXPECT_EQ(log.lines, QStringList{"reset"}) << c.leavingRuns;
        else
            EXPECT_EQ(log.lines.size(), qsizetype(c.leavingRuns)) << "one removal a run";
    }
}

TEST(RowListModelTest, InPlaceMatchesRowsByPosition)
{
    // By position a new key at the same index is just a changed row; growth is inserted as one
    // range at the end, and shrinking reports changes first, then one removed range.
    const Case cases[] = {
        {"the same rows", "a1 b1", "a1 b1", {}},
        {"changed rows", "a1 b1 c1", "a2 b1 c3", {"changed 0-0", "changed 2-2"}},
        {"a new key is a changed row", "a1 b1", "a1 x1", {"changed 1-1"}},
        {"rows added at the end", "a1", "a1 b1 c1", {"inserted 1-2"}},
        {"rows taken from the end", "a1 b1 c1", "a2", {"changed 0-0", "removed 1-2"}},
    };
    for (const Case& c : cases)
        runCase(c, [](ItemListModel& model, std::vector<Item> next) { model.replaceRowsInPlace(std::move(next)); });
}

TEST(RowListModelTest, PublishesItsRoleTable)
{
    ItemListModel model;
    const QHash<int, QByteArray> roles{{ItemListModel::KeyRole, "key"}, {ItemListModel::ValueRole, "value"}};
    EXPECT_EQ(model.roleNames(), roles);
    model.replaceRowsInPlace(items(QStringLiteral("a7")));
    EXPECT_EQ(model.data(model.index(0), ItemListModel::KeyRole).toString(), QStringLiteral("a"));
    EXPECT_FALSE(model.data(model.index(0), Qt::DisplayRole).isValid());
    // Row 1 does not exist in a one-row model, so its index is invalid and data() returns an empty
    // QVariant.
    EXPECT_FALSE(model.data(model.index(1), ItemListModel::KeyRole).isValid());
}
