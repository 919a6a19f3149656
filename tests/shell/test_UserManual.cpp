// The user manual (Help > Index) describes what the editor has: every command
// of the main window's menus by its caption, and in its keyboard table every
// key the menus and the Keyboard Shortcuts window name, the arrow keys doing
// what the editor does with them.
#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <map>
#include <set>
#include <string>

#include "Fixture.h"
#include "MainWindowFixture.h"
#include "shell/frmKeyboardShortcuts.h"

namespace zq {
namespace {

QString ManualHtml() {
    const fixture::Bytes bytes = fixture::ReadFile(std::string(ZQ_SOURCE_DIR) + "/data/help/quarrex/index.htm");
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The page's text as a reader sees it: no tags, entities as their characters,
// white space as single spaces.
QString Plain(QString html) {
    html.remove(QRegularExpression("<[^>]*>"));
    const std::map<QString, QString> entities = {{"&amp;", "&"},        {"&#9656;", "\u25b8"},  {"&uarr;", "\u2191"},
                                                 {"&darr;", "\u2193"},  {"&larr;", "\u2190"},   {"&rarr;", "\u2192"},
                                                 {"&times;", "\u00d7"}, {"&hellip;", "\u2026"}, {"&ndash;", "\u2013"},
                                                 {"&mdash;", "\u2014"}, {"&deg;", "\u00b0"},    {"&plusmn;", "\u00b1"},
                                                 {"&minus;", "\u2212"}, {"&ldquo;", "\u201c"},  {"&rdquo;", "\u201d"},
                                                 {"&lt;", "<"},         {"&gt;", ">"}};
    for (const auto& [entity, text] : entities) html.replace(entity, text);
    return html.simplified();
}

// The keyboard section: from its heading to the next one.
QString KeyboardSection(const QString& html) {
    const qsizetype from = html.indexOf("<h2 id=\"keys\">");
    const qsizetype to = html.indexOf("<h2", from + 4);
    return from < 0 ? QString() : html.mid(from, to - from);
}

// Every key the section shows, as the reader reads it.
std::set<QString> KeysShown(const QString& section) {
    std::set<QString> keys;
    const QRegularExpression kbd("<kbd>(.*?)</kbd>");
    for (auto it = kbd.globalMatch(section); it.hasNext();) keys.insert(Plain(it.next().captured(1)));
    return keys;
}

// The menus' commands: caption (without its accelerator mark, its key and a
// trailing "...") and key, the menus' own titles too; recent files are the
// user's, not commands.
void CollectCommands(const QList<QAction*>& actions, std::vector<std::pair<QString, QString>>& out) {
    for (QAction* a : actions) {
        if (a->isSeparator() || a->objectName().startsWith("mnuRecentFile")) continue;
        QString caption = a->text().section('\t', 0, 0).remove('&');
        if (caption.endsWith("...")) caption.chop(3);
        if (!caption.isEmpty()) out.emplace_back(caption, a->text().section('\t', 1));
        if (a->menu()) CollectCommands(a->menu()->actions(), out);
    }
}

TEST(UserManual, NamesEveryMenuCommandAndItsKey) {
    test::MainWindowFixture f;
    std::vector<std::pair<QString, QString>> commands;
    CollectCommands(f.window->menuBar()->actions(), commands);
    ASSERT_GE(commands.size(), 60u);
    const QString html = ManualHtml();
    const QString text = Plain(html);
    const std::set<QString> keys = KeysShown(KeyboardSection(html));
    for (const auto& [caption, key] : commands) {
        EXPECT_TRUE(text.contains(caption)) << "the manual never names " << caption.toStdString();
        if (!key.isEmpty()) {
            EXPECT_TRUE(keys.count(key)) << "the keyboard table lacks " << key.toStdString() << " ("
                                         << caption.toStdString() << ")";
        }
    }
}

// The Keyboard Shortcuts window's keys, as the manual spells them.
QString ManualKeyName(const QString& key) {
    static const std::map<QString, QString> names = {
        {"Control", "Ctrl"}, {"SpaceBar", "Space"},         {"Up", "\u2191"}, {"Down", "\u2193"}, {"Left", "\u2190"},
        {"Right", "\u2192"}, {"Right-Click", "Right-click"}};
    const auto it = names.find(key);
    return it == names.end() ? key : it->second;
}

TEST(UserManual, KeyboardTableHasEveryKeyOfTheShortcutsWindowAndTheArrowsAsTheEditorUsesThem) {
    frmKeyboardShortcuts shortcuts(nullptr);
    const QString html = ManualHtml();
    const QString section = KeyboardSection(html);
    const std::set<QString> keys = KeysShown(section);
    std::map<QString, QString> meaning;  // key -> what the window says it does
    int found = 0;
    for (QGroupBox* frame : shortcuts.findChildren<QGroupBox*>()) {
        const QList<QLabel*> labels = frame->findChildren<QLabel*>();
        for (qsizetype i = 0; i + 1 < labels.size(); i += 2) {
            const QStringList names = labels[i]->text().split('\n');
            const QStringList does = labels[i + 1]->text().split('\n');
            for (qsizetype k = 0; k < names.size(); ++k) {
                ++found;
                const QString name = ManualKeyName(names[k]);
                EXPECT_TRUE(keys.count(name)) << "the keyboard table lacks " << name.toStdString();
                if (k < does.size()) meaning[name] = does[k].toLower();
            }
        }
    }
    ASSERT_GE(found, 30);
    // The row of the arrows: its descriptions in the order of its keys.
    const QRegularExpression row("<tr><td>(<kbd>&uarr;</kbd>.*?)</td><td>(.*?)</td></tr>");
    const QRegularExpressionMatch arrows = row.match(section);
    ASSERT_TRUE(arrows.hasMatch());
    const std::vector<QString> order = {"\u2191", "\u2193", "\u2190", "\u2192"};
    const QStringList described = Plain(arrows.captured(2)).split(", ");
    ASSERT_EQ(described.size(), 4);
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(described[static_cast<qsizetype>(i)].toStdString(), meaning[order[i]].toStdString());
}

}  // namespace
}  // namespace zq
