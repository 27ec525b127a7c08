#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/detail/QtBridge.h"

using namespace platform_detail;

namespace {

bool g_unavailable = false;
const QString kAnsiMime = QStringLiteral("text/plain;charset=GBK");

QClipboard* Board()
{
    if (g_unavailable) return nullptr;
    return QGuiApplication::clipboard();
}

QByteArray ToLinuxLineEnds(QByteArray s) { return s.replace("\r\n", "\n"); }

}   // namespace

bool PutClipboardTexts(const WString& unicode, const std::string& ansi)
{
    QClipboard* board = Board();
    if (!board) return false;
    auto* data = new QMimeData;
    QString text = ToQString(unicode);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    data->setText(text);
    data->setData(kAnsiMime, ToLinuxLineEnds(QByteArray(ansi.data(), qsizetype(ansi.size()))));
    board->setMimeData(data);
    return true;
}

bool GetClipboardUnicodeText(WString& out)
{
    QClipboard* board = Board();
    if (!board) return false;
    const QMimeData* data = board->mimeData();
    if (!data || !data->hasText()) return false;
    QString text = data->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    out = FromQString(text);
    return true;
}

bool GetClipboardAnsiText(std::string& out)
{
    QClipboard* board = Board();
    if (!board) return false;
    const QMimeData* data = board->mimeData();
    if (!data || !data->hasFormat(kAnsiMime)) return false;
    QByteArray bytes = data->data(kAnsiMime);
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    out.assign(bytes.constData(), size_t(bytes.size()));
    return true;
}

namespace ui_script {
void SetClipboardUnavailable(bool unavailable) { g_unavailable = unavailable; }
}   // namespace ui_script
