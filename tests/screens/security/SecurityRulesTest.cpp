// The Security section's rule tables: threat states, row looks, actionable
// sets, the home page, its circle and cards, the bulk-action button and the
// confirmation texts.
#include "SecurityActionDropdownLook.h"
#include "SecurityConfirmation.h"
#include "SecurityHomeLook.h"
#include "SecurityListPageViewModel.h"
#include "SecurityTexts.h"
#include "ThreatDateText.h"
#include "ThreatRowLook.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTranslator>

#include <nlohmann/json.hpp>

using Kind = SecurityViewState::Kind;

namespace {

// Fourteen states, in a fixed order. The row table checks its size against this array, and the
// actionable-set test walks it in this order, so the joined names come out in a known order.
constexpr ThreatState allStates[] = {
    ThreatState::new_,           ThreatState::quarantined,      ThreatState::disinfected,
    ThreatState::failedDelete,   ThreatState::failedRestore,    ThreatState::failedQuarantine,
    ThreatState::failedDisinfect, ThreatState::safe,            ThreatState::deleted,
    ThreatState::restored,       ThreatState::processingDelete, ThreatState::processingRestore,
    ThreatState::processingQuarantine, ThreatState::processingDisinfect,
};

// What a row shows, in short: the status text, or "[x]" for a disabled box,
// then each button ("Q" quarantine, "D" delete, "I" disinfect, "R" restore)
// with "*" when it spins and "-" when another spins.
QString shortLook(SecurityListKind list, ThreatState state)
{
    // Builds the look first and then codes it into a short string. One table row can then state a
    // whole row's look, e.g. "Delete Failed: QDI".
    const ThreatRowLook look = ThreatRowLook::of(list, state);
    // A status text replaces the buttons entirely. For example, a quarantined threat in the
    // threats list yields "Quarantined [x]", because its checkbox is disabled.
    if (look.statusText)
        return *look.statusText + (look.isCheckboxEnabled ? QString() : QStringLiteral(" [x]"));
    // A failure note comes before the buttons, so failedDelete in the quarantine list reads
    // "Delete Failed: DR".
    QString text = look.failureNote ? *look.failureNote + QStringLiteral(": ") : QString();
    for (const ThreatRowButton& button : look.buttons) {
        // Disinfect gets 'I' because its first letter would clash with delete's 'D'. Every other
        // action takes its first letter in upper case, e.g. "quarantine" gives 'Q'.
        text += button.action == QLatin1String("disinfect") ? QChar('I') : button.action.at(0).toUpper();
        // isProcessing is tested first, so a spinning button shows "*" even if it also reports
        // another action spinning. For processingDelete in the threats list this gives "Q-D*I-".
        text += button.isProcessing ? QStringLiteral("*") : button.isOtherProcessing ? QStringLiteral("-") : QString();
    }
    return text;
}

} // namespace

// For each state, checks its raw name, JSON written and read back, and its failure text. Only the
// four failed states carry a failure text.
TEST(ThreatStateTable, RawValueJsonAndFailureText)
{
    // A nullptr in the third column means failureText must return nullopt for that state.
    const std::vector<std::tuple<ThreatState, const char*, const char*>> table{
        {ThreatState::new_, "new", nullptr},
        {ThreatState::quarantined, "quarantined", nullptr},
        {ThreatState::disinfected, "disinfected", nullptr},
        {ThreatState::failedDelete, "failedDelete", "Delete Failed"},
        {ThreatState::failedRestore, "failedRestore", "Restore Failed"},
        {ThreatState::failedQuarantine, "failedQuarantine", "Quarantine Failed"},
        {ThreatState::failedDisinfect, "failedDisinfect", "Disinfect Failed"},
        {ThreatState::safe, "safe", nullptr},
        {ThreatState::deleted, "deleted", nullptr},
        {ThreatState::restored, "restored", nullptr},
        {ThreatState::processingDelete, "processingDelete", nullptr},
        {ThreatState::processingRestore, "processingRestore", nullptr},
        {ThreatState::processingQuarantine, "processingQuarantine", nullptr},
        {ThreatState::processingDisinfect, "processingDisinfect", nullptr},
    };
    for (const auto& [state, raw, failure] : table) {
        EXPECT_EQ(rawValue(state), raw);
        EXPECT_EQ(nlohmann::json(state), nlohmann::json(raw));
        EXPECT_EQ(nlohmann::json(raw).get<ThreatState>(), state);
        // The failure column is turned into an optional, so a missing text and an empty text are
        // not treated as equal.
        EXPECT_EQ(failureText(state), failure ? std::optional<QString>(QString::fromLatin1(failure)) : std::nullopt) << raw;
    }
    // Reading JSON must throw for a wrong-case name, for the bare prefixes "processing" and
    // "failed", and for an empty string; none of these may fall back to some state.
    for (const char* refused : {"ProcessingDisinfect", "processing", "", "failed"})
        EXPECT_THROW((void)nlohmann::json(refused).get<ThreatState>(), std::exception) << refused;
}

TEST(ThreatRowLookTable, EveryStateInBothLists)
{
    // Each row gives the short look in the threats list, then in the quarantine list.
    const std::vector<std::tuple<ThreatState, QString, QString>> table{
        {ThreatState::new_, "QDI", "DR"},
        {ThreatState::quarantined, "Quarantined [x]", "DR"},
        {ThreatState::disinfected, "Disinfected [x]", "DR"},
        {ThreatState::failedDelete, "Delete Failed: QDI", "Delete Failed: DR"},
        {ThreatState::failedRestore, "Restore Failed: QDI", "Restore Failed: DR"},
        {ThreatState::failedQuarantine, "Quarantine Failed: QDI", "Quarantine Failed: DR"},
        {ThreatState::failedDisinfect, "Disinfect Failed: QDI", "Disinfect Failed: DR"},
        {ThreatState::safe, "QDI", "DR"},
        {ThreatState::deleted, "Deleted [x]", "Deleted [x]"},
        {ThreatState::restored, "QDI", "Restored [x]"},
        {ThreatState::processingDelete, "Q-D*I-", "D*R-"},
        {ThreatState::processingRestore, "QDI", "D-R*"},
        {ThreatState::processingQuarantine, "Q*D-I-", "DR"},
        {ThreatState::processingDisinfect, "Q-D-I*", "DR"},
    };
    // A size check, so a state added to allStates without a row here fails the test.
    ASSERT_EQ(table.size(), std::size(allStates));
    for (const auto& [state, threatRow, quarantineRow] : table) {
        EXPECT_EQ(shortLook(SecurityListKind::threats, state), threatRow) << rawValue(state);
        EXPECT_EQ(shortLook(SecurityListKind::quarantine, state), quarantineRow) << rawValue(state);
    }
    // In the quarantine list the buttons are delete then restore ("DR"), so index 1 is the restore
    // button.
    const ThreatRowLook look = ThreatRowLook::of(SecurityListKind::quarantine, ThreatState::new_);
    EXPECT_EQ(look.buttons[1].normalIcon, QStringLiteral("security_threat_row_restore"));
    EXPECT_EQ(look.buttons[1].hoverIcon, QStringLiteral("security_threat_row_restore_hover"));
}

// The rows' date: numbers only, the locale's order and separators, the year
// in full, the day of the user's clock. Without a locale it read "14 12 2026".
TEST(ThreatDateTextTable, NumericDateOfTheLocale)
{
    // One date case: the locale name, an IANA zone id, a UTC instant in ISO form, and the text
    // expected.
    struct Case {
        const char* locale;
        const char* zone;
        const char* utc;
        const char* expected;
    };
    const Case cases[] = {
        {"C", "UTC", "2026-12-14T10:00:00Z", "12/14/2026"},
        {"en_US", "UTC", "2026-12-14T10:00:00Z", "12/14/2026"},
        {"en_US", "UTC", "2026-03-05T10:00:00Z", "3/5/2026"},
        {"en_GB", "UTC", "2026-12-14T10:00:00Z", "14/12/2026"},
        {"de_DE", "UTC", "2026-12-14T10:00:00Z", "14.12.2026"},
        {"fr_FR", "UTC", "2026-03-05T10:00:00Z", "05/03/2026"},
        {"ja_JP", "UTC", "2026-12-14T10:00:00Z", "2026/12/14"},
        // Late in the evening in UTC is already the next day in Tokyo.
        {"en_US", "Asia/Tokyo", "2026-12-14T20:00:00Z", "12/15/2026"},
        {"en_US", "America/New_York", "2026-12-15T02:00:00Z", "12/14/2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.zone + " " + c.utc);
        const Date date = Date::fromQDateTime(QDateTime::fromString(QString::fromLatin1(c.utc), Qt::ISODate));
        const QTimeZone zone(QByteArray(c.zone));
        // Stops the case if the zone id is not known, rather than comparing a date formatted in
        // some fallback zone.
        ASSERT_TRUE(zone.isValid());
        // The day comes from the given zone, not from UTC. For example, 20:00 UTC on the 14th is
        // the 15th in Tokyo, and 02:00 UTC on the 15th is still the 14th in New York.
        EXPECT_EQ(ThreatDateText::numeric(date, QLocale(QString::fromLatin1(c.locale)), zone).toStdString(), c.expected);
    }
    // The rows' default: the process's locale and zone (the test runs in UTC).
    const Date noon = Date::fromQDateTime(QDateTime::fromString(QStringLiteral("2026-12-14T12:00:00Z"), Qt::ISODate));
    // Holds only because the process runs in UTC. The one-argument overload must match the default
    // locale with the UTC zone.
    EXPECT_EQ(ThreatDateText::numeric(noon), ThreatDateText::numeric(noon, QLocale(), QTimeZone("UTC")));
}

TEST(ThreatRowLookTable, TooltipTitleByTheFirstWordFound)
{
    // The name holds both "delete" and "quarantine", yet the answer is Quarantine. So the
    // function's own search order decides, not where each word sits in the name.
    EXPECT_EQ(ThreatRowLook::tooltipTitle(QStringLiteral("security_threat_row_delete_quarantine")), QStringLiteral("Quarantine"));
    EXPECT_EQ(ThreatRowLook::tooltipTitle(QStringLiteral("security_threat_row_restore_hover")), QStringLiteral("Restore"));
    EXPECT_EQ(ThreatRowLook::tooltipTitle(QStringLiteral("Delete")), QString()); // case-sensitive
}

// Collects the raw names of the states each list lets the user act on.
TEST(ActionableSets, ThreatsAndQuarantine)
{
    QStringList threats;
    QStringList quarantine;
    for (ThreatState state : allStates) {
        if (isActionable(SecurityListKind::threats, state))
            threats << QString::fromLatin1(rawValue(state).data());
        if (isActionable(SecurityListKind::quarantine, state))
            quarantine << QString::fromLatin1(rawValue(state).data());
    }
    // The threats list acts on new threats and on the four failed states; safe, restored and
    // processing states are left out.
    EXPECT_EQ(threats.join(' '), QStringLiteral("new failedDelete failedRestore failedQuarantine failedDisinfect"));
    // The quarantine list swaps new for quarantined and keeps the same four failed states.
    EXPECT_EQ(quarantine.join(' '), QStringLiteral("quarantined failedDelete failedRestore failedQuarantine failedDisinfect"));
}

// Each row fixes the home page's title, action button, circle image and whether the spinning ring
// shows, for one view state.
TEST(SecurityHomeLookTable, TextsCircleAndCardsByState)
{
    struct Row {
        SecurityViewState state;
        const char* title;
        const char* button;
        const char* circle;
        bool ring;
    };
    const std::vector<Row> rows{
        {SecurityViewState::warning(2), "Protect your Computer", "Start Scan", "security_circle_alert", false},
        {SecurityViewState::initial(), "Protect your Computer", "Start Scan", "security_circle_protected", false},
        {SecurityViewState::scanning(), "Protect your Computer", "Cancel", "security_circle_protected", true},
        {SecurityViewState::attention(), "Protect your Computer", "Start Scan", "security_circle_quarantine", false},
        {SecurityViewState::clean(), "Your Computer is Protected", "Start Scan", "security_circle_protected", false},
        {SecurityViewState::error(), "Something went wrong", "Restart Scan", "security_circle_alert", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SecurityHomeLook::title(row.state), QString::fromLatin1(row.title));
        EXPECT_EQ(SecurityHomeLook::actionButtonTitle(row.state), QString::fromLatin1(row.button));
        EXPECT_EQ(SecurityHomeLook::circleImageName(row.state), QString::fromLatin1(row.circle));
        // Of these six states, only scanning shows the ring.
        EXPECT_EQ(SecurityHomeLook::showsRing(row.state), row.ring);
    }
    EXPECT_EQ(SecurityHomeLook::glowColor(SecurityViewState::attention()).name(), QStringLiteral("#ffb347"));
    EXPECT_EQ(SecurityHomeLook::glowColor(SecurityViewState::error()).name(), QStringLiteral("#ff5050"));
    // Only the green channel of the clean glow is pinned, within a 0.002 tolerance around 0.59.
    EXPECT_NEAR(SecurityHomeLook::glowColor(SecurityViewState::clean()).greenF(), 0.59, 0.002);

    // "object" is singular only at a count of 1; 0 takes the plural. The second sentence stays the
    // same at every count.
    EXPECT_EQ(SecurityHomeLook::subtitle(SecurityViewState::warning(1), std::nullopt),
              QStringLiteral("We found 1 suspicious object. Move them to quarantine for further action."));
    EXPECT_EQ(SecurityHomeLook::subtitle(SecurityViewState::warning(0), std::nullopt),
              QStringLiteral("We found 0 suspicious objects. Move them to quarantine for further action."));
    // Attention has no subtitle of its own and falls back to the initial one.
    EXPECT_EQ(SecurityHomeLook::subtitle(SecurityViewState::attention(), std::nullopt),
              SecurityHomeLook::subtitle(SecurityViewState::initial(), std::nullopt));
    // A scan error message is shown as given, markup included. With no message, the fixed two-line
    // text is used.
    EXPECT_EQ(SecurityHomeLook::subtitle(SecurityViewState::error(), QStringLiteral("<b>boom</b>")), QStringLiteral("<b>boom</b>"));
    EXPECT_EQ(SecurityHomeLook::subtitle(SecurityViewState::error(), std::nullopt),
              QStringLiteral("The scan was interrupted and couldn't be completed.\nPlease retry to ensure your computer is "
                             "fully checked for threats."));

    // The two texts format the same date differently. The database line uses zero-padded
    // day/month, while the last-scan line uses the locale's numeric date. Both put two spaces
    // after the label.
    const Date fifthOfMarch = Date::fromQDateTime(QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
    EXPECT_EQ(SecurityHomeLook::databaseUpdateText(fifthOfMarch), QStringLiteral("Malware Database Updated  05/03/2026"));
    EXPECT_FALSE(SecurityHomeLook::databaseUpdateText(std::nullopt));
    EXPECT_EQ(SecurityHomeLook::lastScanText(fifthOfMarch), QStringLiteral("Last Scan  3/5/2026"));
    // With no scan yet, only the label remains, and it has no trailing spaces.
    EXPECT_EQ(SecurityHomeLook::lastScanText(std::nullopt), QStringLiteral("Last Scan"));
}

TEST(SecurityHomeLookTable, CardRules)
{
    using Sub = SecurityHomeLook::ThreatsSubtitle;
    // In the initial state the boolean alone decides between the review link (false) and the
    // last-scan line (true).
    EXPECT_EQ(SecurityHomeLook::threatsSubtitle(SecurityViewState::initial(), false), Sub::reviewLink);
    EXPECT_EQ(SecurityHomeLook::threatsSubtitle(SecurityViewState::initial(), true), Sub::lastScanLine);
    EXPECT_EQ(SecurityHomeLook::threatsSubtitle(SecurityViewState::scanning(), true), Sub::newThreatsFoundLine);
    EXPECT_EQ(SecurityHomeLook::threatsSubtitle(SecurityViewState::clean(), false), Sub::lastScanLine);
    EXPECT_EQ(SecurityHomeLook::threatsSubtitle(SecurityViewState::error(), true), Sub::reviewLink);
    EXPECT_TRUE(SecurityHomeLook::threatsCardOpensOnClick(SecurityViewState::warning(2), 2));
    EXPECT_FALSE(SecurityHomeLook::threatsCardOpensOnClick(SecurityViewState::clean(), 2));
    EXPECT_EQ(SecurityHomeLook::quarantineIcon(0), QStringLiteral("security_quarantine_card_normal"));
    // In the error state with one entry, the quarantine link is active but a click on the card
    // itself opens nothing.
    EXPECT_TRUE(SecurityHomeLook::quarantineLinkIsActive(SecurityViewState::error(), 1));
    EXPECT_FALSE(SecurityHomeLook::quarantineCardOpensOnClick(SecurityViewState::error(), 1));
    EXPECT_FALSE(SecurityHomeLook::quarantineLinkIsActive(SecurityViewState::scanning(), 1));
    // The hover background needs a state other than scanning and a nonzero count; both must hold,
    // as the next two checks show.
    EXPECT_FALSE(SecurityHomeLook::showsHoverBackground(SecurityViewState::scanning(), 3, true));
    EXPECT_FALSE(SecurityHomeLook::showsHoverBackground(SecurityViewState::warning(3), 0, true));
    EXPECT_TRUE(SecurityHomeLook::showsHoverBackground(SecurityViewState::warning(3), 3, true));
}

TEST(SecurityActionDropdownTable, LabelStateAndEffects)
{
    // Driven through Qt properties, the same way a QML binding would set them.
    SecurityActionDropdownLook look;
    look.setProperty("selectedCount", 0);
    EXPECT_EQ(look.visualState(), SecurityActionDropdownLook::VisualState::Disabled);
    EXPECT_EQ(look.labelText(), QStringLiteral("Take Action (0)"));
    EXPECT_DOUBLE_EQ(look.opacity(), 0.5);
    EXPECT_DOUBLE_EQ(look.glowOpacity(), 0);
    // The count is capped: up to 999 it shows as is, and from 1000 on it shows "999+".
    for (auto [count, text] : std::vector<std::pair<int, const char*>>{{999, "999"}, {1000, "999+"}, {25000, "999+"}})
        EXPECT_EQ(SecurityActionDropdownLook::countText(count), QString::fromLatin1(text));

    look.setProperty("selectedCount", 5);
    EXPECT_EQ(look.borderColor().name(), QStringLiteral("#0cc4b3"));
    EXPECT_DOUBLE_EQ(look.shadowOpacity(), 0.14);
    look.setProperty("isHovered", true);
    EXPECT_EQ(look.visualState(), SecurityActionDropdownLook::VisualState::Hovered);
    EXPECT_EQ(look.borderColor().name(), QStringLiteral("#00ffeb"));
    EXPECT_DOUBLE_EQ(look.glowBlur(), 16);
    // Pressed and hovered are both set here, and the pressed effects apply.
    look.setProperty("isPressed", true); // pressed wins over hovered
    EXPECT_DOUBLE_EQ(look.shadowBlur(), 6);
    EXPECT_DOUBLE_EQ(look.glowOpacity(), 0.35);
    // Disabling beats both pressed and hovered, and drops the shadow offset to 0.
    look.setProperty("isEnabled", false);
    EXPECT_EQ(look.visualState(), SecurityActionDropdownLook::VisualState::Disabled);
    EXPECT_DOUBLE_EQ(look.shadowOffset(), 0);

    look.setProperty("isEnabled", true);
    // Processing makes the button not actionable. Its label reads "Processing..." until an action
    // name is set, then "<name>...".
    look.setProperty("isProcessing", true);
    EXPECT_EQ(look.visualState(), SecurityActionDropdownLook::VisualState::Processing);
    EXPECT_FALSE(look.isActionable());
    EXPECT_EQ(look.labelText(), QStringLiteral("Processing..."));
    look.setProperty("processingActionName", QStringLiteral("Quarantine"));
    EXPECT_EQ(look.labelText(), QStringLiteral("Quarantine..."));
}

// Texts are looked up by the action's string key. "cancelScan" swaps the usual buttons for Yes/No.
TEST(SecurityConfirmationTable, TitlesMessagesAndButtons)
{
    const auto restore = SecurityConfirmation::textsFor(QStringLiteral("restore"));
    EXPECT_EQ(restore.title, QStringLiteral("Restore to Original Location?"));
    EXPECT_EQ(restore.confirmTitle, QStringLiteral("Restore"));
    const auto cancelScan = SecurityConfirmation::textsFor(QStringLiteral("cancelScan"));
    EXPECT_EQ(cancelScan.title, QStringLiteral("Protection Incomplete"));
    EXPECT_EQ(cancelScan.confirmTitle, QStringLiteral("Yes"));
    EXPECT_EQ(cancelScan.cancelTitle, QStringLiteral("No"));
    EXPECT_EQ(SecurityConfirmation::textsFor(QStringLiteral("disinfect")).title, QStringLiteral("Disinfect & Restore"));
    EXPECT_EQ(SecurityConfirmation::textsFor(QStringLiteral("quarantine")).confirmTitle, QStringLiteral("Move to Quarantine"));
    EXPECT_EQ(SecurityConfirmation::textsFor(QStringLiteral("delete")).cancelTitle, QStringLiteral("Cancel"));
}

namespace {

// A translation whose words carry what a format would read as placeholders.
class PlaceholderTranslator : public QTranslator {
public:
    // Loads no file, so it declares itself non-empty in order to act as a real translation.
    bool isEmpty() const override { return false; }
    // Answers only three source strings in the "Security" context. An empty result leaves Qt using
    // the source text.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "Security") != 0)
            return {};
        // The translations hold "%1" and "%n" on purpose, so any later arg() or plural formatting
        // would change them.
        if (qstrcmp(source, " threats") == 0)
            return QStringLiteral(" %1 Bedrohungen %n");
        if (qstrcmp(source, "Take Action (") == 0)
            return QStringLiteral("Aktion %1 (");
        if (qstrcmp(source, "We found") == 0)
            return QStringLiteral("Gefunden %1");
        return {};
    }
};

} // namespace

TEST(SecurityTexts, TranslationsAreTextNeverFormats)
{
    PlaceholderTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // The count is joined to the translated words, not substituted into them: 3 followed by " %1
    // Bedrohungen %n" stays literal.
    EXPECT_EQ(SecurityListPageViewModel::countText(3), QStringLiteral("3 %1 Bedrohungen %n"));
    // Built as translated prefix, then the count, then ")", giving "Aktion %1 (4)".
    EXPECT_EQ(SecurityActionDropdownLook::takeActionText(4), QStringLiteral("Aktion %1 (4)"));
    // "Gefunden %1" must come through untouched, followed by the count 2.
    EXPECT_TRUE(SecurityHomeLook::subtitle(SecurityViewState::warning(2), std::nullopt).startsWith(QStringLiteral("Gefunden %1 2 ")));
    // Removed before the test ends; the next check confirms the English source text is back.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(SecurityListPageViewModel::countText(0), QStringLiteral("0 threats"));
}

TEST(SecurityTexts, MacWordingHasOneLinuxTable)
{
    // Mac wording is mapped to computer wording. Text with no mapping, like "Start Scan", comes
    // back unchanged.
    EXPECT_EQ(SecurityTexts::forThisPlatform(QStringLiteral("Protect your Mac")), QStringLiteral("Protect your Computer"));
    EXPECT_EQ(SecurityTexts::forThisPlatform(QStringLiteral("Start Scan")), QStringLiteral("Start Scan"));
}
