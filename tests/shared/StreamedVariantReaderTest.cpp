/*
 * Checks StreamedVariantReader::read, which takes bytes and a QDataStream version and returns a
 * Result holding either a value or a problem text. The helpers build the input bytes by hand with
 * the same version the reader is then given. nested emits container headers around one number, and
 * dateInZone emits a QDateTime with a chosen zone name. One test refuses dangerous or broken input
 * with an exact reason, and another refuses every truncation. A third compares accepted values
 * with what QDataStream itself yields, and the last checks that a zone name reaching a FIFO is
 * refused before anything opens it.
 */
#include "shared/storage/StreamedVariantReader.h"

#include "support/HangGuard.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QEasingCurve>
#include <QIODevice>
#include <QJsonObject>
#include <QRect>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>

#include <sys/stat.h>

#include <functional>

namespace {

// Far beyond maximumDepth, so a reader that recursed once per level would run out of stack on
// these inputs.
constexpr int deep = 200'000;

// Writes into a fresh array with the given stream version; the same version must be passed to
// read, because header layout depends on it.
QByteArray streamed(QDataStream::Version version, const std::function<void(QDataStream&)>& write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(version);
    write(out);
    return bytes;
}

// What QDataStream alone makes of the bytes (only for values it can take).
QVariant readByQt(const QByteArray& bytes, QDataStream::Version version)
{
    // Reads with the same version the bytes were written with, so the result is QDataStream's own
    // reading for comparison.
    QDataStream in(bytes);
    in.setVersion(version);
    QVariant value;
    in >> value;
    return value;
}

// The ids of Qt 4's stream form, which @Variant(...) uses.
constexpr quint32 qt4Variant = 138;
constexpr quint32 qt4UserType = 127;

enum class Nesting { list, map, variant, pair, listAndMap };

// A value `levels` variants deep: a list of one list of … of one number, or
// the same through maps, variants in variants, pairs (the second element
// nests), or lists and maps by turns. Written as QVariant's writer would.
QByteArray nested(Nesting nesting, int levels, QDataStream::Version version = QDataStream::Qt_4_0)
{
    // Lays out the stream by hand rather than through QVariant, so that depths far past any real
    // value can be produced cheaply.
    return streamed(version, [&](QDataStream& out) {
        // Streams older than Qt 5 use the Qt 4 ids 138 and 127 for a variant and a user type;
        // later ones use QMetaType::QVariant and 1024.
        const bool qt4 = version < QDataStream::Qt_5_0;
        // Each variant header is its type id, followed from Qt_4_2 on by a null flag byte, written
        // here as 0.
        const auto header = [&](quint32 type) {
            out << type;
            if (version >= QDataStream::Qt_4_2)
                out << qint8(0);
        };
        // Emits levels - 1 one-element containers, and the final Int makes the last level; for
        // example, levels 3 gives list, list, Int.
        for (int level = 1; level < levels; ++level) {
            // With listAndMap, even levels are maps and odd ones lists, so level 1 is a list,
            // level 2 a map, level 3 a list.
            const bool map = nesting == Nesting::map || (nesting == Nesting::listAndMap && level % 2 == 0);
            if (map) {
                header(QMetaType::QVariantMap);
                // One entry with key "k", whose value is the next header written by the loop.
                out << quint32(1) << QStringLiteral("k");
            } else if (nesting == Nesting::variant) {
                header(qt4 ? qt4Variant : QMetaType::QVariant);
            } else if (nesting == Nesting::pair) {
                // A pair is a user type named by string; its first element is an Int, and its
                // second element is the next level.
                header(qt4 ? qt4UserType : 1024);
                out << "QVariantPair";
                header(QMetaType::Int);
                out << qint32(level);
            } else {
                header(QMetaType::QVariantList);
                out << quint32(1);
            }
        }
        // The innermost value that every nesting ends in.
        header(QMetaType::Int);
        out << qint32(7);
    });
}

// A date and time in the stream form of @DateTime(...) whose time zone has
// the given name.
QByteArray dateInZone(const QString& zone)
{
    // Stream form of a QDateTime: a day number, milliseconds since midnight (0), the time spec,
    // then the zone name that the reader must judge.
    return streamed(QDataStream::Qt_5_6, [&](QDataStream& out) {
        out << quint32(QMetaType::QDateTime) << qint8(0) << qint64(2460000) << quint32(0) << qint8(Qt::TimeZone)
            << zone;
    });
}

// One refused input, the stream version to read it with, and the exact problem text expected.
struct Refused {
    const char* name;
    QByteArray bytes;
    QDataStream::Version version;
    const char* problem;
};

// Values that would overflow the stack, reserve far beyond their bytes,
// execute or wait: none reaches QDataStream, and each says why.
TEST(StreamedVariantReader, AValueThatCannotBeReadSafelyIsRefusedWithTheReason)
{
    const QDataStream::Version qt4 = QDataStream::Qt_4_0;
    const QDataStream::Version dates = QDataStream::Qt_5_6;
    // The problem texts are compared whole, so any change in the reader's wording must be made
    // here too.
    const QByteArray tooDeep = "it nests deeper than 64 levels";
    const QByteArray damaged = "it is cut short or damaged";
    const Refused cases[] = {
        {"lists", nested(Nesting::list, deep), qt4, tooDeep},
        {"maps", nested(Nesting::map, deep), qt4, tooDeep},
        {"variantsInVariants", nested(Nesting::variant, deep), qt4, tooDeep},
        {"pairs", nested(Nesting::pair, deep), qt4, tooDeep},
        {"listsAndMaps", nested(Nesting::listAndMap, deep), qt4, tooDeep},
        {"listsInADate", nested(Nesting::list, deep, dates), dates, tooDeep},
        {"mapsInADate", nested(Nesting::map, deep, dates), dates, tooDeep},
        {"oneLevelTooDeep", nested(Nesting::listAndMap, StreamedVariantReader::maximumDepth + 1), qt4, tooDeep},
        {"listOfBillionsHoldingOne", streamed(qt4, [](QDataStream& out) {
             // A list that claims 0xFFFFFFFF elements but carries one, so a reader that reserved
             // by the count would allocate far beyond the bytes.
             out << quint32(QMetaType::QVariantList) << quint32(0xFFFFFFFF) << quint32(QMetaType::Int) << qint32(1);
         }), qt4, damaged},
        {"textsOfBillionsHoldingNone", streamed(qt4, [](QDataStream& out) {
             // A string list whose count is near four billion, with no elements after it.
             out << quint32(QMetaType::QStringList) << quint32(0xFFFFFFF0);
         }), qt4, damaged},
        {"mapOfBillionsHoldingNone", streamed(qt4, [](QDataStream& out) {
             // A hash whose count is the largest quint32, with no entries after it.
             out << quint32(QMetaType::QVariantHash) << quint32(0xFFFFFFFF);
         }), qt4, damaged},
        {"textLongerThanItsBytes", streamed(qt4, [](QDataStream& out) {
             // A string whose byte length is 0xFFFFFFF0, followed by only four bytes.
             out << quint32(QMetaType::QString) << quint32(0xFFFFFFF0) << quint32(0);
         }), qt4, damaged},
        {"nothing", QByteArray(), qt4, damaged},
        {"easingCurve", streamed(qt4, [](QDataStream& out) { out << QVariant(QEasingCurve(QEasingCurve::InOutQuad)); }),
         qt4, "it holds a value of type QEasingCurve, which settings do not keep"},
        {"typeOfAnotherProgram", streamed(qt4, [](QDataStream& out) { out << qt4UserType << "Their::Thing"; }), qt4,
         "it holds a value of a type unknown here (Their::Thing)"},
        {"zoneOutOfTheZoneFolder", dateInZone(QStringLiteral("Europe/../../../../dev/null")), dates,
         "it names the time zone \"Europe/../../../../dev/null\", which leads out of the system's zone folder"},
    };
    // Every case must give no value and exactly its own problem text.
    for (const Refused& refused : cases) {
        SCOPED_TRACE(refused.name);
        const StreamedVariantReader::Result result = StreamedVariantReader::read(refused.bytes, refused.version);
        EXPECT_FALSE(result.value.has_value());
        EXPECT_EQ(result.problem, QString::fromLatin1(refused.problem));
    }
}

// A value cut anywhere short of its end is damage, never a part of itself.
TEST(StreamedVariantReader, AValueCutShortAnywhereIsRefused)
{
    // A map holding a list of mixed types and a string list, so a cut can land inside any level or
    // field.
    const QByteArray whole = streamed(QDataStream::Qt_4_0, [](QDataStream& out) {
        out << QVariant(QVariantMap{{QStringLiteral("sizes"), QVariantList{QSize(3, 4), 5, QStringLiteral("six")}},
                                    {QStringLiteral("names"), QStringList{QStringLiteral("a"), QStringLiteral("b")}}});
    });
    // The whole must read first, or the truncation loop below would prove nothing.
    ASSERT_TRUE(StreamedVariantReader::read(whole, QDataStream::Qt_4_0).value);
    // Every prefix from zero bytes up to one short of the whole.
    for (qsizetype length = 0; length < whole.size(); ++length) {
        const StreamedVariantReader::Result result = StreamedVariantReader::read(whole.left(length), QDataStream::Qt_4_0);
        EXPECT_FALSE(result.value) << length << " bytes";
        EXPECT_EQ(result.problem, QStringLiteral("it is cut short or damaged")) << length << " bytes";
    }
}

// Whatever a settings file may hold in earnest reads as QDataStream reads
// it: nested lists, maps and pairs within the bound, every plain type, and
// dates in a time zone of the system.
TEST(StreamedVariantReader, ValuesWithinTheBoundReadAsQDataStreamReadsThem)
{
    // Covers geometry types, a byte array list with an embedded zero byte, a UTC time, a URL, a
    // UUID, a pair, a JSON object and a hash holding an invalid QVariant.
    const QVariantMap window{
        {QStringLiteral("geometry"), QVariantList{QRect(1, 2, 300, 400), QSizeF(1.5, 2.5), QPoint(3, 4)}},
        {QStringLiteral("recent"), QStringList{QStringLiteral("/home/u/a"), QStringLiteral("/home/u/b")}},
        {QStringLiteral("raw"), QVariant::fromValue(QByteArrayList{"x", QByteArray("\0y", 2)})},
        {QStringLiteral("when"), QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC)},
        {QStringLiteral("where"), QUrl(QStringLiteral("https://example.test/a?b"))},
        {QStringLiteral("id"), QUuid::fromString(QStringLiteral("{67c8770b-44f1-410a-ab9a-f9b5446f13ee}"))},
        {QStringLiteral("pair"), QVariant::fromValue(QVariantPair(1, QStringLiteral("one")))},
        {QStringLiteral("json"), QJsonObject{{QStringLiteral("a"), 1}}},
        {QStringLiteral("byHash"), QVariantHash{{QStringLiteral("nothing"), QVariant()}}},
    };
    struct Readable {
        const char* name;
        QByteArray bytes;
        QDataStream::Version version;
    };
    const Readable cases[] = {
        {"nestedSettings", streamed(QDataStream::Qt_4_0, [&](QDataStream& out) { out << QVariant(window); }),
         QDataStream::Qt_4_0},
        {"nestedSettingsAsADate", streamed(QDataStream::Qt_5_6, [&](QDataStream& out) { out << QVariant(window); }),
         QDataStream::Qt_5_6},
        {"atTheBound", nested(Nesting::listAndMap, StreamedVariantReader::maximumDepth), QDataStream::Qt_4_0},
        {"variantsAtTheBound", nested(Nesting::variant, StreamedVariantReader::maximumDepth), QDataStream::Qt_4_0},
        {"pairsAtTheBound", nested(Nesting::pair, StreamedVariantReader::maximumDepth), QDataStream::Qt_4_0},
        {"dateInAZone", streamed(QDataStream::Qt_5_6, [](QDataStream& out) {
             out << QVariant(QDateTime(QDate(2024, 2, 24), QTime(12, 0), QTimeZone("Europe/Paris")));
         }), QDataStream::Qt_5_6},
        {"dateWithAnOffset", streamed(QDataStream::Qt_5_6, [](QDataStream& out) {
             out << QVariant(QDateTime(QDate(2024, 2, 24), QTime(12, 0), Qt::OffsetFromUTC, 3600));
         }), QDataStream::Qt_5_6},
        {"trailingBytes", streamed(QDataStream::Qt_4_0, [](QDataStream& out) { out << QVariant(5) << quint32(9); }),
         QDataStream::Qt_4_0},
    };
    for (const Readable& readable : cases) {
        SCOPED_TRACE(readable.name);
        const StreamedVariantReader::Result result = StreamedVariantReader::read(readable.bytes, readable.version);
        // On refusal, the failure message shows the reader's problem text.
        ASSERT_TRUE(result.value) << result.problem.toStdString();
        EXPECT_TRUE(result.value->isValid());
        // The accepted value must equal QDataStream's own reading of the same bytes and version.
        EXPECT_EQ(*result.value, readByQt(readable.bytes, readable.version));
        EXPECT_TRUE(result.problem.isEmpty());
    }
}

// A time zone's name is a path below the system's zone folder to QDataStream:
// one that leads out of it to a FIFO would wait for a writer for ever.
TEST(StreamedVariantReader, AZoneNameLeadingToAFifoIsRefusedWithoutWaiting)
{
    // The FIFO is made inside this temporary home.
    testsupport::TemporaryHome home;
    const QString fifo = home.filePath(QStringLiteral("zone"));
    // mkfifo returns 0 on success; the test cannot go on without the FIFO.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const testsupport::FifoHangGuard guard(fifo);
    // Four ".." parts followed by the FIFO's absolute path, which begins with "/", lead out of the
    // zone folder to the FIFO.
    const QString zone = QStringLiteral("../../../..") + fifo;

    const StreamedVariantReader::Result result = StreamedVariantReader::read(dateInZone(zone), QDataStream::Qt_5_6);

    EXPECT_FALSE(result.value);
    // Only part of the text is checked, because the quoted zone name contains the temporary path.
    EXPECT_TRUE(result.problem.contains(QStringLiteral("leads out of the system's zone folder"))) << result.problem.toStdString();
}

} // namespace
