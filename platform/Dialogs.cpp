/*
 * Runs message boxes, file, colour and font pickers, popup menus and modal dialogs on Qt, and
 * turns Qt's results back into Win32-style codes and structures. The blocking calls have two
 * paths: with the headless switch on they record the request and take an answer from the queues at
 * the top; otherwise they run a Qt event loop. Dialog hosts its client widget in a QDialog; button
 * commands, Escape and the close box arrive as messages in Dialog::WindowProc, and EndDialog
 * stores the result and stops the loop. The small controls at the end create a platform window
 * first and then put a Qt widget inside its client area.
 */
#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cmath>

#include "platform/detail/QtBridge.h"
#include "platform/detail/WindowWidgets.h"

using namespace platform_detail;

// ---- Test seam -------------------------------------------------------------------------------

namespace ui_script {
namespace {
// Reset() leaves this switch as it is, so a test that clears its queues stays headless.
bool g_headless = false;
// The answer queues are first in, first out, and a call uses up at most one entry. An empty queue
// means the default button for a message box and a cancel for the file, colour and font dialogs.
std::deque<int> g_boxAnswers;
std::vector<MessageBoxRecord> g_boxes;
// One entry per dialog, not per file: the inner vector holds all the paths a single multi-select
// dialog returns.
std::deque<std::vector<WString>> g_openFiles;
std::deque<std::pair<WString, int>> g_saveFiles;
std::vector<FileDialogRecord> g_fileDialogs;
// nullopt is a queued cancel, so a test can cancel one colour dialog and answer the next.
std::deque<std::optional<COLORREF>> g_colors;
std::deque<std::pair<std::optional<LOGFONTW>, COLORREF>> g_fonts;
std::deque<UINT> g_popupChoices;
std::vector<PopupMenuRecord> g_popups;
std::function<int(Dialog&)> g_modalHandler;
// Shared by the colour dialog, the font dialog and Dialog::DoModal; the first two record the fixed
// captions "colour" and "font".
std::vector<DialogRecord> g_dialogs;
}   // namespace

void SetHeadless(bool on) { g_headless = on; }
void QueueMessageBoxAnswer(int answer) { g_boxAnswers.push_back(answer); }
// Refers to the live list, which grows with later boxes and is emptied by Reset().
const std::vector<MessageBoxRecord>& MessageBoxes() { return g_boxes; }
void QueueOpenFiles(std::vector<WString> paths) { g_openFiles.push_back(std::move(paths)); }
void QueueSaveFile(WString path, int filterIndex) { g_saveFiles.emplace_back(std::move(path), filterIndex); }
const std::vector<FileDialogRecord>& FileDialogs() { return g_fileDialogs; }
void QueueColor(std::optional<COLORREF> color) { g_colors.push_back(color); }
void QueueFont(std::optional<LOGFONTW> font, COLORREF colour) { g_fonts.emplace_back(font, colour); }
void QueuePopupChoice(UINT id) { g_popupChoices.push_back(id); }
const std::vector<PopupMenuRecord>& PopupMenus() { return g_popups; }
void SetModalHandler(std::function<int(Dialog&)> handler) { g_modalHandler = std::move(handler); }
const std::vector<DialogRecord>& Dialogs() { return g_dialogs; }

void Reset()
{
    g_boxAnswers.clear();
    g_boxes.clear();
    g_openFiles.clear();
    g_saveFiles.clear();
    g_fileDialogs.clear();
    g_colors.clear();
    g_fonts.clear();
    g_popupChoices.clear();
    g_popups.clear();
    // Dropping the handler also releases what its function object captured, and later headless
    // dialogs go back to IDCANCEL.
    g_modalHandler = nullptr;
    g_dialogs.clear();
}

}   // namespace ui_script

using namespace ui_script;

namespace {

// Maps a child window to the top-level window that contains it, for use as a dialog parent.
// Without a usable owner the active window is taken; that may be null, and the dialog then has no
// parent.
QWidget* OwnerWidget(Window* owner)
{
    if (!owner || !owner->NativeWidget()) return QApplication::activeWindow();
    return owner->NativeWidget()->window();
}

// "desc|pattern|desc|pattern||" into Qt's "desc (pattern);;desc (pattern)".
QStringList QtFilters(const WString& filter)
{
    QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList out;
    // Walks in pairs, so a lone trailing part is ignored. "Text|*.txt;*.log||" splits into "Text",
    // "*.txt;*.log" and two empty parts: the first pair gives "Text (*.txt *.log)" and the empty
    // pair ends the loop.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) break;
        QString patterns = parts[i + 1];
        // Qt separates the patterns inside the parentheses by spaces, not semicolons.
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString desc = parts[i];
        // A description that already spells out its patterns does not get them twice: "All files
        // (*.*)" with "*.*" stays as it is, while "All files" becomes "All files (*.*)".
        out << (desc.contains(patterns) ? desc : desc + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return out;
}

// A file dialog opens in the given folder, or in its nearest existing parent when the folder is
// missing; the folder never goes into the file-name field.
QString StartFolder(const WString& folder)
{
    if (folder.empty()) return QDir::currentPath();
    QString path = QDir::cleanPath(ToQString(folder));
    // Climbs one level at a time: for a missing /data/a/b where just /data exists, it tries
    // /data/a/b, /data/a and then /data. A path that is its own parent ends the climb at the home
    // folder, so the loop terminates.
    while (!QFileInfo(path).isDir()) {
        QString parent = QFileInfo(path).path();
        if (parent == path) return QDir::homePath();
        path = parent;
    }
    return path;
}

}   // namespace

// The low four bits of type pick the buttons, the next four the icon, and MB_DEFBUTTON2 the
// default button. The default is worked out before the headless check because both paths need it:
// one returns it when no answer is queued, the other preselects it in the box.
int MessageBox(Window* owner, const WString& text, const WString& caption, UINT type)
{
    const UINT buttons = type & 0x0F;
    int defaultAnswer;
    switch (buttons) {
    case MB_OKCANCEL: defaultAnswer = (type & MB_DEFBUTTON2) ? IDCANCEL : IDOK; break;
    case MB_YESNO: defaultAnswer = (type & MB_DEFBUTTON2) ? IDNO : IDYES; break;
    case MB_YESNOCANCEL: defaultAnswer = (type & MB_DEFBUTTON2) ? IDNO : IDYES; break;
    // A box with a lone OK button has no second button, so MB_DEFBUTTON2 changes nothing here.
    default: defaultAnswer = IDOK; break;
    }
    if (g_headless) {
        // Recorded before the queue is looked at, so a box that falls back to its default button
        // is listed too.
        g_boxes.push_back(MessageBoxRecord{text, caption, type});
        if (g_boxAnswers.empty()) return defaultAnswer;
        int a = g_boxAnswers.front();
        g_boxAnswers.pop_front();
        return a;
    }
    ReleaseGrabsForModal();
    QMessageBox box(OwnerWidget(owner));
    box.setWindowTitle(caption.empty() ? QStringLiteral("Quorlen") : ToQString(caption));
    box.setText(ToQString(text));
    switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case MB_OKCANCEL: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MB_YESNO: set = QMessageBox::Yes | QMessageBox::No; break;
    case MB_YESNOCANCEL: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    default: set = QMessageBox::Ok; break;
    }
    box.setStandardButtons(set);
    // Covers the four ids defaultAnswer can hold; IDOK takes the default case.
    auto toQt = [](int id) {
        switch (id) {
        case IDCANCEL: return QMessageBox::Cancel;
        case IDYES: return QMessageBox::Yes;
        case IDNO: return QMessageBox::No;
        default: return QMessageBox::Ok;
        }
    };
    // The button has to be in the box already, so this comes after setStandardButtons.
    box.setDefaultButton(toQt(defaultAnswer));
    // Makes Escape and the close box count as Cancel in the sets that have it; the other sets keep
    // the escape button Qt detects.
    if (buttons == MB_YESNOCANCEL || buttons == MB_OKCANCEL) box.setEscapeButton(QMessageBox::Cancel);
    const std::pair<QMessageBox::StandardButton, const char*> labels[] = {
        {QMessageBox::Yes, "是(&Y)"}, {QMessageBox::No, "否(&N)"}, {QMessageBox::Cancel, "取消"}, {QMessageBox::Ok, "确定"}};
    // button() returns null for a standard button the box lacks, so one label table serves all the
    // button sets.
    for (const auto& [button, label] : labels)
        if (QAbstractButton* b = box.button(button)) b->setText(QString::fromUtf8(label));
    // exec() returns the value of the clicked standard button, which is then translated back to
    // the ids callers compare with.
    int r = box.exec();
    switch (r) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return buttons == MB_YESNOCANCEL ? IDCANCEL : IDOK;
    }
}

// A cancel returns false and leaves paths as the caller passed it, on both the headless and the
// real path.
bool ShowOpenFileDialog(Window* owner, const FileDialogOptions& o, std::vector<WString>& paths)
{
    if (g_headless) {
        g_fileDialogs.push_back(FileDialogRecord{o.title, o.filter, o.initialFolder, false});
        if (g_openFiles.empty()) return false;
        // The entry is moved out before the pop, which destroys the element front() refers to. An
        // empty entry is used up as well, so a queued cancel affects one dialog and not the next.
        std::vector<WString> chosen = std::move(g_openFiles.front());
        g_openFiles.pop_front();
        if (chosen.empty()) return false;
        paths = std::move(chosen);
        return true;
    }
    ReleaseGrabsForModal();
    QFileDialog dlg(OwnerWidget(owner), ToQString(o.title));
    // Qt asks for this option to be set before the dialog's other properties.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setDirectory(StartFolder(o.initialFolder));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(o.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dlg.setNameFilters(QtFilters(o.filter));
    if (!o.initialName.empty()) dlg.selectFile(ToQString(o.initialName));
    if (dlg.exec() != QDialog::Accepted) return false;
    paths.clear();
    for (const QString& f : dlg.selectedFiles()) paths.push_back(FromQString(f));
    return !paths.empty();
}

// On a cancel neither path nor *filterIndex is touched. filterIndex may be null when the caller
// does not need the filter.
bool ShowSaveFileDialog(Window* owner, const FileDialogOptions& o, WString& path, int* filterIndex)
{
    if (g_headless) {
        g_fileDialogs.push_back(FileDialogRecord{o.title, o.filter, o.initialFolder, true});
        if (g_saveFiles.empty()) return false;
        auto [p, index] = g_saveFiles.front();
        g_saveFiles.pop_front();
        if (p.empty()) return false;
        path = p;
        if (filterIndex) *filterIndex = index;
        return true;
    }
    ReleaseGrabsForModal();
    QFileDialog dlg(OwnerWidget(owner), ToQString(o.title));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setDirectory(StartFolder(o.initialFolder));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so the question is switched off unless the caller
    // wants it.
    if (!o.confirmOverwrite) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    // Kept in a variable because the selected filter is looked up in this same list after the
    // dialog closes.
    QStringList filters = QtFilters(o.filter);
    dlg.setNameFilters(filters);
    if (!o.initialName.empty()) dlg.selectFile(ToQString(o.initialName));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    path = FromQString(dlg.selectedFiles().front());
    // Turns the 0-based list position into the 1-based index callers expect: the second filter
    // gives 1 + 1 = 2, and a filter not found in the list gives -1 + 1 = 0.
    if (filterIndex) *filterIndex = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
    return true;
}

bool ShowColorDialog(Window* owner, COLORREF initial, COLORREF& chosen)
{
    if (g_headless) {
        g_dialogs.push_back(DialogRecord{u"colour"});
        // An empty queue and a queued nullopt both count as a cancel, but just the second has an
        // entry to remove. Left in place, it would cancel the following colour dialogs too.
        if (g_colors.empty() || !g_colors.front()) {
            if (!g_colors.empty()) g_colors.pop_front();
            return false;
        }
        chosen = *g_colors.front();
        g_colors.pop_front();
        return true;
    }
    ReleaseGrabsForModal();
    QColor c = QColorDialog::getColor(FromColorRef(initial), OwnerWidget(owner));
    // getColor returns an invalid colour when the user cancels; chosen then keeps its old value.
    if (!c.isValid()) return false;
    chosen = RGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
    return true;
}

namespace {

QIcon ColourSwatch(const QColor& colour)
{
    QPixmap swatch(28, 14);
    swatch.fill(colour);
    QPainter painter(&swatch);
    painter.setPen(QColor(96, 96, 96));
    // With a one-pixel pen drawRect covers one pixel more than the width and height given, so 27
    // by 13 puts the frame exactly on the edge of the 28 by 14 pixmap.
    painter.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
    return QIcon(swatch);
}

// Qt's font dialog has strike-out and underline as its effects; the colour joins them, with
// the colour dialog behind its button.
void AddColourToEffects(QFontDialog& dialog, QColor& colour)
{
    // The effects group is found by its content, as a group box that contains check boxes. If none
    // is found, or it has no layout, the dialog is left without a colour button and still works.
    QGroupBox* effects = nullptr;
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>())
        if (!box->findChildren<QCheckBox*>().isEmpty()) effects = box;
    if (!effects || !effects->layout()) return;
    auto* row = new QHBoxLayout;
    // The label and the button are children of effects, which deletes them along with itself.
    auto* label = new QLabel(QStringLiteral("颜色:"), effects);
    auto* button = new QPushButton(QStringLiteral("选择颜色..."), effects);
    // Lets findChild look the button up without depending on its Chinese caption.
    button->setObjectName(QStringLiteral("fontColour"));
    button->setIcon(ColourSwatch(colour));
    row->addWidget(label);
    row->addWidget(button, 1);
    effects->layout()->addItem(row);
    // colour is captured by reference, so the caller's variable has to live as long as the button
    // can be clicked. A cancelled colour dialog changes neither the colour nor the swatch.
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &colour, button] {
        const QColor picked = QColorDialog::getColor(colour, &dialog);
        if (!picked.isValid()) return;
        colour = picked;
        button->setIcon(ColourSwatch(colour));
    });
}

// The style list of Qt's font dialog shows the fonts' own English style names; the list and
// the line above it show them in Chinese, while the dialog keeps working with the real names.
class ChineseStyleDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Affects the text the view draws and measures; the model's data is not touched.
    QString displayText(const QVariant& value, const QLocale&) const override { return ChineseStyle(value.toString()); }
    static QString ChineseStyle(const QString& style) { return ToQString(ChineseFontStyleName(FromQString(style))); }
};

void ShowStyleNamesInChinese(QFontDialog& dialog)
{
    // The dialog's three lists (family, style, size) and the lines above them, in that order.
    QList<QListView*> lists;
    // The list class is private to Qt and cannot be named in a cast, so it is matched by class
    // name. Looking at direct children alone keeps out list views nested deeper, such as those in
    // combo box popups.
    for (QListView* list : dialog.findChildren<QListView*>(Qt::FindDirectChildrenOnly))
        if (qstrcmp(list->metaObject()->className(), "QFontListView") == 0) lists.push_back(list);
    const QList<QLineEdit*> lines = dialog.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
    // The code below relies on position 1 being the style list and its line. If the dialog is
    // built differently, the function gives up and the English names stay.
    if (lists.size() != 3 || lines.size() != 3 || !lists[1]->selectionModel()) return;
    QListView* styles = lists[1];
    QLineEdit* line = lines[1];
    // setItemDelegate does not take ownership, so the list is made the delegate's parent.
    styles->setItemDelegate(new ChineseStyleDelegate(styles));
    // Whenever the dialog puts a style's own name in the line, the Chinese one takes its place.
    auto translate = [line] {
        const QString chinese = ChineseStyleDelegate::ChineseStyle(line->text());
        // setText emits textChanged and so runs this lambda again. "Bold" becomes 粗体 on the first
        // pass; on the second, ChineseFontStyleName returns 粗体 unchanged and the comparison ends
        // the recursion.
        if (chinese != line->text()) line->setText(chinese);
    };
    QObject::connect(line, &QLineEdit::textChanged, line, translate);
    // Handles the name that was in the line before the connection existed.
    translate();
}

}   // namespace

// The native dialog is ruled out first because the two helpers change widgets of Qt's own dialog.
// Call this before the dialog is shown.
void platform_detail::PrepareFontDialog(QFontDialog& dialog, QColor& colour)
{
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    AddColourToEffects(dialog, colour);
    ShowStyleNamesInChinese(dialog);
}

// Splits the name into words, joins prefixes to the word after them, looks each word up and builds
// the result in the order width, weight, slant, whatever order they came in: "Italic Condensed"
// also gives 窄斜体. One unknown word returns the whole name untouched, so no half-translated name
// appears.
WString ChineseFontStyleName(const WString& style)
{
    const QString text = ToQString(style).trimmed();
    // Returning non-ASCII names as they are also makes a second call on a translated name
    // harmless, which the textChanged handler in ShowStyleNamesInChinese depends on.
    for (QChar c : text)
        if (c.unicode() > 0x7F) return style;   // already translated
    // Each word is a width, a weight or a slant; a prefix word joins the word after it.
    struct Word {
        const char* english;
        char part;   // 'd' width, 'w' weight, 's' slant
        const char* chinese;
    };
    // The English words must be lower case and without separators, since they are compared with
    // lower-cased, joined words. An empty Chinese text marks a plain weight such as "Regular":
    // known, but adding nothing to the name.
    static const Word kWords[] = {
        {"ultracondensed", 'd', "极窄"}, {"extracondensed", 'd', "特窄"}, {"semicondensed", 'd', "半窄"},
        {"condensed", 'd', "窄"},        {"narrow", 'd', "窄"},           {"semiexpanded", 'd', "半宽"},
        {"expanded", 'd', "宽"},         {"extraexpanded", 'd', "特宽"},  {"ultraexpanded", 'd', "极宽"},
        {"wide", 'd', "宽"},             {"thin", 'w', "极细"},           {"hairline", 'w', "极细"},
        {"extralight", 'w', "特细"},     {"ultralight", 'w', "特细"},     {"light", 'w', "细"},
        {"semilight", 'w', "半细"},      {"demilight", 'w', "半细"},      {"book", 'w', ""},
        {"regular", 'w', ""},            {"normal", 'w', ""},             {"roman", 'w', ""},
        {"plain", 'w', ""},              {"medium", 'w', "中等"},         {"semibold", 'w', "半粗"},
        {"demibold", 'w', "半粗"},       {"demi", 'w', "半粗"},           {"bold", 'w', "粗"},
        {"extrabold", 'w', "特粗"},      {"ultrabold", 'w', "特粗"},      {"black", 'w', "极粗"},
        {"heavy", 'w', "极粗"},          {"italic", 's', "斜"},           {"oblique", 's', "倾斜"},
    };
    // Hyphens and underscores part words as spaces do: "Semi-Bold_Italic" gives Semi, Bold and
    // Italic. "SemiBold" stays one word and is found directly.
    QStringList words = text.split(QRegularExpression(QStringLiteral("[\\s\\-_]+")), Qt::SkipEmptyParts);
    // The last word is never treated as a prefix, since nothing follows it.
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        const QString w = words[i].toLower();
        if (w == QLatin1String("semi") || w == QLatin1String("demi") || w == QLatin1String("extra") || w == QLatin1String("ultra")) {
            // "Demi" alone is a weight; before another word it is a prefix.
            const QString joined = w + words[i + 1].toLower();
            bool known = false;
            for (const Word& k : kWords) known |= joined == QLatin1String(k.english);
            // Words are joined when the table knows the result: "Semi Bold" becomes semibold,
            // while "Demi Italic" stays two words because there is no demiitalic, and ends up as
            // 半粗斜体.
            if (known) {
                words[i] = joined;
                words.removeAt(i + 1);
            }
        }
    }
    // Reached for an empty name or one made of separators alone.
    if (words.isEmpty()) return style;
    QString width, weight, slant;
    bool medium = false;
    for (const QString& w : words) {
        const Word* found = nullptr;
        for (const Word& k : kWords)
            if (w.toLower() == QLatin1String(k.english)) found = &k;
        if (!found) return style;
        const QString chinese = QString::fromUtf8(found->chinese);
        if (found->part == 'd') width += chinese;
        else if (found->part == 's') slant += chinese;
        else {
            weight += chinese;
            medium |= qstrcmp(found->english, "medium") == 0;
        }
    }
    // Here each word was a plain weight, as in "Regular" or "Book". "Regular Italic" does not stop
    // here, as its slant is set, and becomes 斜体.
    if (width.isEmpty() && weight.isEmpty() && slant.isEmpty()) return u"常规";
    // 中等 stands by itself without 体: "Medium" gives 中等 and "Medium Italic" 中等斜体. With a width the
    // general rule below applies, so "Condensed Medium" gives 窄中等体.
    if (medium && width.isEmpty()) return FromQString(slant.isEmpty() ? weight : weight + slant + QStringLiteral("体"));
    return FromQString(width + weight + slant + QStringLiteral("体"));
}

// chosen and colour are written on acceptance alone. A colour picked with the button waits in a
// local variable, so cancelling the font dialog discards it too.
bool ShowFontDialog(Window* owner, LOGFONTW& chosen, COLORREF& colour)
{
    if (g_headless) {
        g_dialogs.push_back(DialogRecord{u"font"});
        // As in ShowColorDialog, an entry without a font is a cancel and is used up; the colour
        // queued with it is ignored.
        if (g_fonts.empty() || !g_fonts.front().first) {
            if (!g_fonts.empty()) g_fonts.pop_front();
            return false;
        }
        chosen = *g_fonts.front().first;
        colour = g_fonts.front().second;
        g_fonts.pop_front();
        return true;
    }
    ReleaseGrabsForModal();
    QFontDialog dialog(OwnerWidget(owner));
    QColor picked = FromColorRef(colour);
    platform_detail::PrepareFontDialog(dialog, picked);
    if (dialog.exec() != QDialog::Accepted) return false;
    const QFont f = dialog.selectedFont();
    LOGFONTW lf;
    QFontInfo info(f);
    // A font set in points reports -1 as its own pixel size, so the size comes from QFontInfo,
    // which describes the font really matched. 16 is used if that gives no positive size.
    lf.lfHeight = info.pixelSize() > 0 ? info.pixelSize() : 16;
    lf.lfWeight = f.weight();
    lf.lfItalic = f.italic() ? 1 : 0;
    lf.lfUnderline = f.underline() ? 1 : 0;
    lf.lfStrikeOut = f.strikeOut() ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    // Keeps at most LF_FACESIZE - 1 UTF-16 units, which leaves room for the terminating null.
    QString family = f.family().left(LF_FACESIZE - 1);
    WString face = FromQString(family);
    SetFaceName(lf, face.c_str());
    chosen = lf;
    colour = RGB(uint8_t(picked.red()), uint8_t(picked.green()), uint8_t(picked.blue()));
    return true;
}

// ---- Popup menus ------------------------------------------------------------------------------

namespace {
// Goes depth first in display order; a submenu adds its items in its place and no id of its own.
// Items 10, separator, popup {20, 21} and 30 give 10, 0, 20, 21, 30.
void CollectIds(const MenuItem& m, std::vector<UINT>& ids)
{
    for (const MenuItem& i : m.items) {
        if (i.IsPopup()) CollectIds(i, ids);
        else ids.push_back(i.separator ? 0 : i.id);
    }
}

// Builds the Qt menu recursively. The address in chosen is kept by each action's handler, so the
// variable must outlive the menu. Without an owner the items stay enabled and uncheckable.
void Fill(QMenu* menu, const MenuItem& m, Window* owner, UINT* chosen)
{
    for (const MenuItem& i : m.items) {
        if (i.separator) {
            menu->addSeparator();
        } else if (i.IsPopup()) {
            QMenu* sub = menu->addMenu(ToQString(i.text));
            Fill(sub, i, owner, chosen);
        } else {
            QAction* a = menu->addAction(ToQString(i.text));
            if (owner) {
                CmdUI ui = owner->QueryCommand(i.id);
                a->setEnabled(ui.Enabled());
                // When CheckSet() is false the action stays uncheckable; a Check() of 0 gives a
                // checkable item without a mark.
                if (ui.CheckSet()) {
                    a->setCheckable(true);
                    a->setChecked(ui.Check() != 0);
                }
            }
            UINT id = i.id;
            // A click just notes the id; TrackPopupMenu sends the command after the menu has
            // closed.
            QObject::connect(a, &QAction::triggered, [chosen, id] { *chosen = id; });
        }
    }
}
}   // namespace

// On both paths the command goes out through SendMessage before the id is returned to the caller.
// An id of 0 sends nothing.
UINT TrackPopupMenu(const MenuItem& popup, POINT screenPoint, Window* owner)
{
    UINT chosen = 0;
    if (g_headless) {
        PopupMenuRecord rec;
        CollectIds(popup, rec.ids);
        rec.screenPoint = screenPoint;
        rec.owner = owner;
        g_popups.push_back(rec);
        if (!g_popupChoices.empty()) {
            chosen = g_popupChoices.front();
            g_popupChoices.pop_front();
        }
        // A user cannot pick a disabled item, so a queued id whose command is disabled is not
        // sent, though it is still returned.
        if (chosen && owner && owner->QueryCommand(chosen).Enabled()) {
            HWND h = owner->GetSafeHwnd();
            owner->SendMessage(WM_COMMAND, chosen, 0);
            (void)h;
        }
        return chosen;
    }
    ReleaseGrabsForModal();
    QMenu menu;
    Fill(&menu, popup, owner, &chosen);
    // The owner is remembered by handle because exec() runs an event loop in which it may be
    // destroyed. FromHandle then tells whether there is still a window to send the command to.
    HWND h = owner ? owner->GetSafeHwnd() : 0;
    menu.exec(QPoint(screenPoint.x, screenPoint.y));
    if (chosen && h) {
        if (Window* w = Window::FromHandle(h)) w->SendMessage(WM_COMMAND, chosen, 0);
    }
    return chosen;
}

// ---- Dialogs ---------------------------------------------------------------------------------

int DialogUnitsToPixelsX(int units) { return int(std::lround(units * 1.5)); }
// lround takes halves away from zero: 7 units across are 10.5 and become 11 pixels, while 8 units
// down are exactly 13.
int DialogUnitsToPixelsY(int units) { return int(std::lround(units * 1.625)); }

namespace {
// Turns Qt's ways of closing a dialog into messages for the Dialog object. Neither handler closes
// anything itself; the loop ends when EndDialog calls done().
class DialogWidget : public QDialog {
public:
    DialogWidget(QWidget* parent) : QDialog(parent) {}
    // Not owned. Set by DoModal right after construction; while it is null, both handlers send
    // nothing.
    Dialog* owner = nullptr;

protected:
    void reject() override
    {
        // Escape and the close box: the dialog's own cancel handling decides.
        if (owner) owner->SendMessage(WM_COMMAND, IDCANCEL, 0);
    }
    void closeEvent(QCloseEvent* e) override
    {
        // The base handler is not called, and the ignored event keeps the widget open until the
        // owner ends the dialog.
        e->ignore();
        if (owner) owner->SendMessage(WM_CLOSE, 0, 0);
    }
};
}   // namespace

Dialog::Dialog() = default;

Dialog::~Dialog()
{
    // Overrides in derived classes are gone by now, so virtual calls made during the destruction
    // reach Dialog's own versions at the furthest.
    if (IsCreated()) DestroyWindow();
}

// Only stores the values. DoModal reads them when it builds the window, so a call while the dialog
// is open does not change it.
void Dialog::SetTemplate(const WString& caption, SIZE clientSize)
{
    caption_ = caption;
    size_ = clientSize;
}

// Builds a fixed-size QDialog around the client widget, sends WM_INITDIALOG, runs the loop or the
// test's handler, and destroys the window. Returns -1 when the window cannot be created.
int Dialog::DoModal(Window* parent)
{
    ReleaseGrabsForModal();
    auto* dlg = new DialogWidget(parent && parent->NativeWidget() ? parent->NativeWidget()->window() : nullptr);
    dlg->owner = this;
    dlg->setWindowTitle(ToQString(caption_));
    dlg->setFixedSize(size_.cx, size_.cy);
    dlg->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* client = new ClientWidget(this, dlg);
    client->setGeometry(0, 0, size_.cx, size_.cy);
    qdialog_ = dlg;
    modal_ = true;
    // Set anew for each run, since the same object can be run again. With IDCANCEL preset, a loop
    // that ends without EndDialog reads as a cancel.
    ended_ = false;
    result_ = IDCANCEL;
    AttachWidgets(dlg, client, nullptr, 0);
    if (!FinishCreate()) {
        modal_ = false;
        qdialog_ = nullptr;
        return -1;
    }
    SendMessage(WM_INITDIALOG, 0, 0);
    // Initialisation may have called EndDialog already. The widget was not visible then, so done()
    // was not called, and this flag is what keeps the loop from starting.
    if (!ended_) {
        if (g_headless) {
            g_dialogs.push_back(DialogRecord{caption_});
            int r = g_modalHandler ? g_modalHandler(*this) : IDCANCEL;
            // A result given to EndDialog wins over the handler's return value: after
            // EndDialog(IDOK), a handler returning 0 still yields IDOK.
            if (!ended_) result_ = r;
        } else {
            dlg->exec();
        }
    }
    // Copied before the window is destroyed, so a message handled during the destruction cannot
    // change what is returned.
    int result = result_;
    modal_ = false;
    qdialog_ = nullptr;
    if (IsCreated()) DestroyWindow();
    return result;
}

// Makes an ordinary child window placed by rect, with no QDialog behind it; the caption and size
// from SetTemplate are not used. EndDialog on such a dialog just stores its result.
bool Dialog::CreateModeless(Window* parent, const RECT& rect, bool visible)
{
    if (!Create(parent, rect, WS_CHILD | (visible ? WS_VISIBLE : 0), 0)) return false;
    SendMessage(WM_INITDIALOG, 0, 0);
    return true;
}

// Does not destroy the window: DoModal does that once its loop has returned, so a handler may
// still use the dialog's controls after this call.
void Dialog::EndDialog(int result)
{
    result_ = result;
    ended_ = true;
    // Before exec() shows the dialog, and in a headless run, there is no loop to stop; the stored
    // result and flag are enough.
    if (qdialog_ && qdialog_->isVisible()) qdialog_->done(result);
}

// Handlers in the message tables or the command route come first; OnInitDialog, OnOK and OnCancel
// are the fallback. Messages not dealt with here go to Window.
LRESULT Dialog::WindowProc(UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_INITDIALOG) {
        LRESULT r = 0;
        if (DispatchToTables(message, w, l, &r)) return r;
        return OnInitDialog() ? 1 : 0;
    }
    // PushButton, TrackPopupMenu and DialogWidget::reject all send commands with l as 0. A command
    // with another l goes to Window::WindowProc.
    if (message == WM_COMMAND && l == 0) {
        UINT id = LOWORD(w);
        // A handler found here replaces the built-in one: if the route handles IDOK, OnOK is not
        // called from here.
        if (OnCmdMsg(id, nullptr)) return 0;
        if (id == IDOK) {
            OnOK();
            return 0;
        }
        if (id == IDCANCEL) {
            OnCancel();
            return 0;
        }
        return 0;
    }
    if (message == WM_CLOSE) {
        LRESULT r = 0;
        if (DispatchToTables(message, w, l, &r)) return r;
        // A modal dialog is closed as a cancel, so that DoModal gets a result. A modeless one has
        // no loop waiting and is destroyed at once.
        if (modal_) OnCancel();
        else DestroyWindow();
        return 0;
    }
    return Window::WindowProc(message, w, l);
}

// ---- Simple controls ---------------------------------------------------------------------------

bool StaticText::Create(Window* parent, const RECT& rect, const WString& text, UINT id)
{
    if (!Window::Create(parent, rect, WS_CHILD | WS_VISIBLE, id)) return false;
    auto* label = new QLabel(ToQString(text), NativeClient());
    // The label sits at the client's own origin, so rect contributes just its size: {10, 20, 110,
    // 40} gives 100 by 20.
    label->setGeometry(0, 0, rect.right - rect.left, rect.bottom - rect.top);
    label->setWordWrap(true);
    // SetText finds the label by this name, so the two strings must match.
    label->setObjectName(QStringLiteral("text"));
    label->show();
    return true;
}

void StaticText::SetText(const WString& text)
{
    // Before Create there is no client widget; the call does nothing and the text is not kept for
    // later.
    if (!NativeClient()) return;
    if (auto* label = NativeClient()->findChild<QLabel*>(QStringLiteral("text"))) label->setText(ToQString(text));
}

bool PushButton::Create(Window* parent, const RECT& rect, const WString& text, UINT id, bool isDefault)
{
    if (!Window::Create(parent, rect, WS_CHILD | WS_VISIBLE, id)) return false;
    auto* button = new QPushButton(ToQString(text), NativeClient());
    button->setGeometry(0, 0, rect.right - rect.left, rect.bottom - rect.top);
    button->setDefault(isDefault);
    // Qt makes buttons inside a QDialog auto-default, and a focused one would then react to Enter.
    // Tying this to isDefault turns that off for the other buttons.
    button->setAutoDefault(isDefault);
    // The click handler keeps the parent's handle instead of a pointer and looks it up at each
    // click, so a parent that is gone gets no message.
    HWND parentHandle = parent ? parent->GetSafeHwnd() : 0;
    QObject::connect(button, &QPushButton::clicked, [parentHandle, id] {
        if (Window* p = Window::FromHandle(parentHandle)) p->SendMessage(WM_COMMAND, id, 0);
    });
    button->show();
    return true;
}

// The window takes the image's size, or 32 by 32 without an image. A 48 by 48 image at (5, 5)
// gives the rectangle {5, 5, 53, 53}.
bool IconView::Create(Window* parent, POINT at, const gdip::Image* image)
{
    int w = image ? int(image->GetWidth()) : 32, h = image ? int(image->GetHeight()) : 32;
    if (!Window::Create(parent, RECT{at.x, at.y, at.x + w, at.y + h}, WS_CHILD | WS_VISIBLE, 0)) return false;
    auto* label = new QLabel(NativeClient());
    // The pixmap is a copy made now, so the image need not outlive the view.
    if (image && !image->IsNull()) label->setPixmap(QPixmap::fromImage(image->Data()->image));
    label->setGeometry(0, 0, w, h);
    label->show();
    return true;
}
