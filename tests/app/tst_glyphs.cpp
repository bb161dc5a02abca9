#include "app/CAboutDlg.h"
#include "app/CModbusMasterDlg.h"
#include "app/CNetworkPortsDlg.h"
#include "app/CPELRIXDlg.h"
#include "app/CPlotDlg.h"
#include "app/CReceiveView.h"
#include "platform/DialogUnits.h"
#include "serial/PortMap.h"

#include "TestMain.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QHeaderView>
#include <QRawFont>
#include <QTabBar>
#include <QTextLayout>

#include <set>

namespace {

// The characters of every string literal in the sources of the layers the
// window is built from (its templates, menus and strings, and the texts the
// code shows: status texts, boxes, tooltips), comments left out.
QString LiteralCharacters(const QString& source)
{
    QString found;
    enum class In { Code, String, Character, LineComment, BlockComment } in = In::Code;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        const QChar next = i + 1 < source.size() ? source[i + 1] : QChar();
        switch (in) {
        case In::Code:
            if (c == u'"')
                in = In::String;
            else if (c == u'\'' && !(i > 0 && source[i - 1].isLetterOrNumber()))  // not a digit separator
                in = In::Character;
            else if (c == u'/' && next == u'/')
                in = In::LineComment;
            else if (c == u'/' && next == u'*')
                in = In::BlockComment, ++i;
            break;
        case In::String:
        case In::Character:
            if (c == u'\\')
                ++i;  // an escape: the character after it is no text of its own
            else if (c == (in == In::String ? u'"' : u'\''))
                in = In::Code;
            else if (in == In::String)
                found += c;
            break;
        case In::LineComment:
            if (c == u'\n')
                in = In::Code;
            break;
        case In::BlockComment:
            if (c == u'*' && next == u'/')
                in = In::Code, ++i;
            break;
        }
    }
    return found;
}

QString SourceCharacters()
{
    QString found;
    for (const char* folder : {"resources", "platform", "serial", "modbus", "core", "pages", "app"}) {
        QDirIterator files(QStringLiteral(KORVANT_SOURCE_DIR "/") + QLatin1String(folder), {"*.cpp", "*.h"}, QDir::Files);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                found += LiteralCharacters(QString::fromUtf8(file.readAll()));
        }
    }
    return found;
}

// Every text a widget shows, with the font it shows it in.
void CollectTexts(const QWidget* window, QList<std::pair<QString, QFont>>* texts)
{
    QList<const QWidget*> widgets{window};
    for (const QWidget* child : window->findChildren<QWidget*>())
        widgets << child;
    for (const QWidget* widget : widgets) {
        QString shown;
        for (const char* property : {"text", "title", "windowTitle", "placeholderText", "toolTip"})
            shown += widget->property(property).toString();
        if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
            for (int i = 0; i < list->count(); ++i)
                shown += list->itemText(i) + list->itemData(i, Qt::ToolTipRole).toString();
        }
        if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                shown += tabs->tabText(i);
        }
        if (const auto* header = qobject_cast<const QHeaderView*>(widget); header && header->model()) {
            for (int i = 0; i < header->count(); ++i)
                shown += header->model()->headerData(i, header->orientation()).toString();
        }
        for (const QAction* action : widget->actions())
            shown += action->text() + action->shortcut().toString(QKeySequence::NativeText);
        texts->append({shown, widget->font()});
    }
}

// The characters of `text` that `font` draws as no glyph (the box of a
// missing one), each once.
QString Missing(const QString& text, const QFont& font)
{
    QString missing;
    std::set<char32_t> seen;
    for (const char32_t code : text.toUcs4()) {
        if (code < 0x20 || !seen.insert(code).second)
            continue;
        const QString character = QString::fromUcs4(&code, 1);
        QTextLayout layout(character, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        bool drawn = false;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QList<quint32> glyphs = run.glyphIndexes();
            drawn = !glyphs.isEmpty() && !glyphs.contains(0);
        }
        if (!drawn)
            missing += character;
    }
    return missing;
}

QString FamilyDrawing(QChar character, const QFont& font)
{
    QTextLayout layout(QString(character), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.isEmpty() ? QString() : runs.first().rawFont().familyName();
}

}  // namespace

class TestGlyphs : public QObject {
    Q_OBJECT

private slots:
    // The program's own font, as it sets it for every window.
    void initTestCase()
    {
        QApplication::setFont(DialogFont("細明體", 9));
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=/dev/ttyKorvantMissing"), {}, nullptr);
    }

    // The Ming face the dialogs are laid out in draws their texts; what it
    // lacks ("絶") comes from the fallback the package depends on, not from
    // whatever the machine happens to have.
    void theFacesAreTheOnesDependedOn()
    {
        const QStringList installed = QFontDatabase::families();
        const QStringList families = DialogFamilies();
        QVERIFY2(installed.contains(families[0]), qPrintable(families[0]));
        QVERIFY2(installed.contains(families[1]), qPrintable(families[1]));
        const QFont font = DialogFont("細明體", 9);
        QCOMPARE(FamilyDrawing(u'設', font), families[0]);
        QCOMPARE(FamilyDrawing(u'A', font), families[0]);
        QCOMPARE(FamilyDrawing(u'絶', font), families[1]);
        QCOMPARE(QFontMetrics(font).height(), QFontMetrics(QFont(families[0], 9)).height());
    }

    // Every character of the window's texts has a glyph in the font it is
    // shown in: the texts of the sources, those of the window, its pages,
    // menus and tool windows as built, and the pictures of the bytes in the
    // receive view.
    void everyCharacterHasAGlyph()
    {
        const QFont font = DialogFont("細明體", 9);
        QString missing = Missing(SourceCharacters(), font);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("the sources' texts: ") + missing));

        CPELRIXDlg window;
        CAboutDlg about(&window);
        CNetworkPortsDlg networkPorts(&window);
        CModbusMasterDlg master(&window);
        CPlotDlg plot(window.Received(), &window);
        QList<std::pair<QString, QFont>> texts;
        for (const QWidget* shown : {static_cast<QWidget*>(&window), static_cast<QWidget*>(&about),
                                     static_cast<QWidget*>(&networkPorts), static_cast<QWidget*>(&master),
                                     static_cast<QWidget*>(&plot)})
            CollectTexts(shown, &texts);
        QVERIFY(texts.size() > 300);
        for (const auto& [text, shownIn] : texts) {
            missing = Missing(text, shownIn);
            QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 in %2: %3").arg(text, shownIn.family(), missing)));
        }

        // The pictures of the control characters, the printable ASCII and
        // Latin-1 ones. (Bytes 0x80 to 0x9F show as the C1 controls, which
        // no font draws and Unicode gives no pictures.)
        QString bytes;
        for (char16_t code = 0; code < 0x20; ++code)
            bytes += QChar(char16_t(0x2400 + code));
        bytes += QChar(char16_t(0x2421));
        for (char16_t code = 0x20; code < 0x100; ++code) {
            if (code < 0x7f || code >= 0xa0)
                bytes += QChar(code);
        }
        missing = Missing(bytes, window.ReceiveView().font());
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("the receive view: ") + missing));
    }
};

KORVANT_TEST_MAIN(TestGlyphs)
#include "tst_glyphs.moc"
