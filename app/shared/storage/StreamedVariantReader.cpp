#include "shared/storage/StreamedVariantReader.h"

#include <QIODevice>
#include <QMetaType>
#include <QStringList>

#include <vector>

namespace {

// The ids QVariant's reader maps from streams of Qt 4 and Qt 5, where the
// user types and the GUI types had other numbers.
constexpr quint32 qt4UserType = 127;
constexpr quint32 qt4SizePolicy = 75;
constexpr quint32 qt5UserType = 1024;
constexpr quint32 qt5SizePolicy = 121;
constexpr quint32 qt5RegExp = 27;
constexpr quint32 qt5FirstGuiType = 64;
constexpr quint32 qt5LastGuiType = 87;

int currentTypeId(quint32 id, QDataStream::Version version)
{
    if (version < QDataStream::Qt_5_0) {
        if (id == qt4UserType)
            id = qt5UserType;
        else if (id >= 128 && id != qt5UserType)
            id -= 97; // Qt 4's extended core types
        else if (id == qt4SizePolicy)
            id = qt5SizePolicy;
        else if (id > qt4SizePolicy && id <= 86)
            id -= 1;
    }
    if (version < QDataStream::Qt_6_0) {
        if (id == qt5UserType)
            id = QMetaType::User;
        else if (id >= qt5FirstGuiType && id <= qt5LastGuiType)
            id += QMetaType::FirstGuiType - qt5FirstGuiType;
        else if (id == qt5SizePolicy)
            id = QMetaType::QSizePolicy;
        else if (id == qt5RegExp)
            id = QMetaType::fromName("QRegExp").id();
    }
    return int(id);
}

// Types QDataStream reads in bounded steps, calling no reader of variants.
bool isBoundedLeaf(int typeId)
{
    switch (typeId) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char16:
    case QMetaType::Char32:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QBitArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QUrl:
    case QMetaType::QLocale:
    case QMetaType::QUuid:
    case QMetaType::QRect:
    case QMetaType::QRectF:
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QLine:
    case QMetaType::QLineF:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::QRegularExpression:
    case QMetaType::QJsonValue:
    case QMetaType::QJsonObject:
    case QMetaType::QJsonArray:
    case QMetaType::QJsonDocument:
    case QMetaType::QCborSimpleType:
    case QMetaType::QCborValue:
    case QMetaType::QCborArray:
    case QMetaType::QCborMap:
        return true;
    default:
        return false;
    }
}

// Walks one streamed variant as QVariant's reader would read it, keeping the
// lists, maps and variants it is inside on a stack of its own instead of the
// thread's, and stops at the first thing that makes the value unsafe.
class StreamWalk {
public:
    StreamWalk(const QByteArray& bytes, QDataStream::Version version)
        : m_stream(bytes)
        , m_version(version)
    {
        m_stream.setVersion(version);
    }

    // Nothing when the value can be handed to QDataStream; else why not.
    QString problem()
    {
        std::vector<OpenContainer> open;
        do {
            if (!open.empty()) {
                OpenContainer& container = open.back();
                --container.elementsLeft;
                if (container.keyed && !skipText())
                    return damaged();
            }
            if (open.size() >= std::size_t(StreamedVariantReader::maximumDepth))
                return QStringLiteral("it nests deeper than %1 levels").arg(StreamedVariantReader::maximumDepth);
            if (!walkVariant(open))
                return m_problem;
            while (!open.empty() && open.back().elementsLeft == 0)
                open.pop_back();
        } while (!open.empty());
        return {};
    }

private:
    // A list, map, pair or variant whose elements are still to come.
    struct OpenContainer {
        quint64 elementsLeft;
        bool keyed; // each element is a text key and a variant
    };

    bool walkVariant(std::vector<OpenContainer>& open)
    {
        quint32 streamedId = 0;
        m_stream >> streamedId;
        const int typeId = currentTypeId(streamedId, m_version);
        if (m_version >= QDataStream::Qt_4_2) {
            qint8 isNull = 0;
            m_stream >> isNull;
        }
        if (!intact())
            return fail(damaged());
        QMetaType type;
        if (typeId == QMetaType::User) {
            QByteArray name;
            m_stream >> name;
            if (!intact())
                return fail(damaged());
            type = QMetaType::fromName(name);
            if (!type.isValid())
                return fail(QStringLiteral("it holds a value of a type unknown here (%1)")
                                .arg(QString::fromLatin1(name).remove(QChar::Null)));
        } else {
            type = QMetaType(typeId);
        }
        // The reader takes an unknown type for an empty value; streams of Qt 4
        // follow it with a text.
        if (!type.isValid())
            return m_version >= QDataStream::Qt_5_0 || skipText() || fail(damaged());
        switch (type.id()) {
        case QMetaType::QVariant:
            open.push_back({1, false});
            return true;
        case QMetaType::QVariantPair:
            open.push_back({2, false});
            return true;
        case QMetaType::QVariantList:
            return openContainer(open, false);
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash:
            return openContainer(open, true);
        case QMetaType::QStringList:
            return skipList(&StreamWalk::skipText);
        case QMetaType::QByteArrayList:
            return skipList(&StreamWalk::skipBytes);
        case QMetaType::QDateTime:
            return walkDateTime();
        default:
            if (isBoundedLeaf(type.id()))
                return loadLeaf(type);
            return fail(QStringLiteral("it holds a value of type %1, which settings do not keep")
                            .arg(QString::fromLatin1(type.name())));
        }
    }

    bool openContainer(std::vector<OpenContainer>& open, bool keyed)
    {
        quint32 count = 0;
        m_stream >> count;
        if (!intact())
            return fail(damaged());
        open.push_back({count, keyed});
        return true;
    }

    // Each element takes at least four bytes, so a count far beyond the
    // bytes ends the walk as soon as they do.
    bool skipList(bool (StreamWalk::*skipElement)())
    {
        quint32 count = 0;
        m_stream >> count;
        if (!intact())
            return fail(damaged());
        for (quint32 index = 0; index < count; ++index) {
            if (!(this->*skipElement)())
                return fail(damaged());
        }
        return true;
    }

    bool loadLeaf(QMetaType type)
    {
        QVariant holder(type);
        if (!type.load(m_stream, holder.data()) || !intact())
            return fail(damaged());
        return true;
    }

    // From Qt 5.2 on, a date and time may carry a time zone, which the reader
    // opens as a file under the system's zone folder.
    bool walkDateTime()
    {
        quint32 time = 0;
        qint8 spec = 0;
        if (m_version < QDataStream::Qt_5_0) {
            quint32 day = 0;
            m_stream >> day >> time >> spec;
            return intact() || fail(damaged());
        }
        qint64 day = 0;
        m_stream >> day >> time >> spec;
        if (m_version >= QDataStream::Qt_5_2) {
            if (spec == Qt::OffsetFromUTC) {
                qint32 offset = 0;
                m_stream >> offset;
            } else if (spec == Qt::TimeZone) {
                return walkTimeZone();
            }
        }
        return intact() || fail(damaged());
    }

    bool walkTimeZone()
    {
        QString zone;
        m_stream >> zone;
        if (zone == QLatin1String("OffsetFromUtc")) {
            qint32 offset = 0;
            qint32 territory = 0;
            QString name;
            QString abbreviation;
            QString comment;
            m_stream >> zone >> offset >> name >> abbreviation >> territory >> comment;
        }
        if (!intact())
            return fail(damaged());
        if (zone.split(u'/').contains(QLatin1String("..")))
            return fail(QStringLiteral("it names the time zone \"%1\", which leads out of the system's zone folder").arg(zone));
        return true;
    }

    bool skipText()
    {
        quint32 bytes = 0;
        m_stream >> bytes;
        if (!intact())
            return false;
        // A text is UTF-16: an odd length is damage.
        return bytes == 0xFFFFFFFF || (bytes % 2 == 0 && skip(bytes));
    }

    bool skipBytes()
    {
        quint32 bytes = 0;
        m_stream >> bytes;
        return intact() && (bytes == 0xFFFFFFFF || skip(bytes));
    }

    bool skip(quint32 bytes)
    {
        if (m_stream.device()->bytesAvailable() < qint64(bytes))
            return false;
        return m_stream.skipRawData(int(bytes)) == int(bytes);
    }

    bool intact() const { return m_stream.status() == QDataStream::Ok; }
    static QString damaged() { return QStringLiteral("it is cut short or damaged"); }

    bool fail(const QString& problem)
    {
        m_problem = problem;
        return false;
    }

    QDataStream m_stream;
    QDataStream::Version m_version;
    QString m_problem;
};

} // namespace

StreamedVariantReader::Result StreamedVariantReader::read(const QByteArray& streamed, QDataStream::Version version)
{
    if (QString problem = StreamWalk(streamed, version).problem(); !problem.isEmpty())
        return {std::nullopt, std::move(problem)};
    QDataStream stream(streamed);
    stream.setVersion(version);
    QVariant value;
    stream >> value;
    if (stream.status() != QDataStream::Ok)
        return {std::nullopt, QStringLiteral("it is cut short or damaged")};
    return {std::move(value), {}};
}
