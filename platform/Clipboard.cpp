/*
 * Packs the program's strings into one Qt MIME object and unpacks them again, so a put replaces
 * the whole clipboard in one step. Both calls that put the program's own forms end in PutForms,
 * which strips carriage returns and then looks at the clipboard to learn whether the object
 * arrived. The typed getters go through GetClipboardForms, which restores the carriage returns.
 * All paths reach the clipboard through TheClipboard, where g_unavailable or a missing application
 * object turns the call into a failure.
 */
#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

const char* const kWordsRunsMimeType = "application/x-quorlen-words-runs";

namespace {

bool g_unavailable = false;

// The charset name of the ANSI code page, as a text/plain tag.
QString AnsiMimeType()
{
    // Code page 1252 gives "text/plain;charset=windows-1252". Putting and getting both build the
    // name from the current page, so the ANSI form is found again only under the same page.
    const int page = GetACP();
    QString charset = page == 936 ? QStringLiteral("GBK") : QStringLiteral("windows-%1").arg(page);
    return QStringLiteral("text/plain;charset=") + charset;
}

QClipboard* TheClipboard()
{
    if (g_unavailable) return nullptr;
    return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr;
}

// Drops a CR only when an LF follows directly: "a\r\nb" becomes "a\nb", while a lone CR stays.
template <class S>
S WithoutCarriageReturns(const S& text)
{
    S out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out.push_back(text[i]);
    }
    return out;
}

template <class S>
S WithCarriageReturns(const S& text)
{
    S out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // Looks back at the input, not at out, so an existing CR LF passes unchanged and "\n\n"
        // becomes "\r\n\r\n". The test for i == 0 keeps the look back inside the text.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
        out.push_back(text[i]);
    }
    return out;
}

// Replaces the clipboard's content with the text forms and, when runs is given, the private
// stream. True when the clipboard took them.
bool PutForms(const std::string* runs, const WString& unicode, const std::string& ansi)
{
    QClipboard* clipboard = TheClipboard();
    if (!clipboard) return false;
    auto data = std::make_unique<QMimeData>();
    if (runs) data->setData(QString::fromLatin1(kWordsRunsMimeType), QByteArray(runs->data(), qsizetype(runs->size())));
    const WString text = WithoutCarriageReturns(unicode);
    data->setText(QString::fromUtf16(text.data(), qsizetype(text.size())));
    const std::string bytes = WithoutCarriageReturns(ansi);
    data->setData(AnsiMimeType(), QByteArray(bytes.data(), qsizetype(bytes.size())));
    // The clipboard takes ownership of the object, hence release.
    clipboard->setMimeData(data.release());
    // setMimeData reports nothing, so success is judged by reading back. With runs, the private
    // format is the proof, since plain text could come from another program.
    const QMimeData* now = clipboard->mimeData();
    return now && (runs ? now->hasFormat(QString::fromLatin1(kWordsRunsMimeType)) : now->hasText());
}

}   // namespace

bool PutClipboardForms(const std::string& runs, const WString& unicode, const std::string& ansi)
{
    return PutForms(&runs, unicode, ansi);
}

bool PutClipboardTexts(const WString& unicode, const std::string& ansi)
{
    return PutForms(nullptr, unicode, ansi);
}

bool GetClipboardForms(ClipboardForms& out)
{
    out = ClipboardForms{};
    QClipboard* clipboard = TheClipboard();
    if (!clipboard) return false;
    const QMimeData* data = clipboard->mimeData();
    // An empty clipboard is still a successful read: the flags of out stay false, and the typed
    // getters turn that into false.
    if (!data) return true;
    const QString runsType = QString::fromLatin1(kWordsRunsMimeType);
    if (data->hasFormat(runsType)) {
        const QByteArray bytes = data->data(runsType);
        out.hasRuns = true;
        out.runs.assign(bytes.constData(), size_t(bytes.size()));
    }
    if (data->hasText()) {
        const QString text = data->text();
        out.hasUnicode = true;
        out.unicode = WithCarriageReturns(WString(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
    }
    if (data->hasFormat(AnsiMimeType())) {
        const QByteArray bytes = data->data(AnsiMimeType());
        out.hasAnsi = true;
        out.ansi = WithCarriageReturns(std::string(bytes.constData(), size_t(bytes.size())));
    }
    return true;
}

bool GetClipboardUnicodeText(WString& out)
{
    ClipboardForms forms;
    // On failure the caller's out keeps its old value.
    if (!GetClipboardForms(forms) || !forms.hasUnicode) return false;
    out = forms.unicode;
    return true;
}

bool GetClipboardAnsiText(std::string& out)
{
    ClipboardForms forms;
    if (!GetClipboardForms(forms) || !forms.hasAnsi) return false;
    out = forms.ansi;
    return true;
}

bool PutClipboardPlainText(const std::string& utf8)
{
    QClipboard* clipboard = TheClipboard();
    if (!clipboard) return false;
    clipboard->setText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    return true;
}

namespace ui_script {
void SetClipboardUnavailable(bool unavailable) { g_unavailable = unavailable; }
}   // namespace ui_script
