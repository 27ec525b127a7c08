/*
 * Reads and writes integers and strings in a QSettings store, and keeps a recent-file list on top
 * of it. Each profile call opens its own QSettings object through Open(), so the choice between
 * the user's store and a test file is made afresh every time. Text crosses between WString and
 * QString at this boundary. RecentFileList works on a vector in memory: Load() replaces it from
 * the store, and changes by Add() or Remove() reach the store when Save() is called.
 */
#include "platform/Settings.h"

#include <QSettings>
#include <QString>

#include <memory>
#include <string>

namespace {
// While this is non-empty, Open() uses it as the path of an INI file.
WString g_testFile;

std::unique_ptr<QSettings> Open()
{
    if (!g_testFile.empty())
        return std::make_unique<QSettings>(
            QString::fromUtf16(g_testFile.data(), qsizetype(g_testFile.size())), QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("Quorlen"), QStringLiteral("Quorlen"));
}

// QSettings takes the part before the slash as the group, so "Recent File List" and "File1" give
// "Recent File List/File1".
QString Key(const char* section, const char* entry)
{
    return QString::fromUtf8(section) + QLatin1Char('/') + QString::fromUtf8(entry);
}

WString FromQ(const QString& s) { return WString(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())); }
QString ToQ(const WString& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }
}   // namespace

int GetProfileInt(const char* section, const char* entry, int defaultValue)
{
    auto s = Open();
    bool ok = false;
    // A missing entry or text that is not a number leaves ok false, and the caller's default is
    // returned.
    int v = s->value(Key(section, entry)).toInt(&ok);
    return ok ? v : defaultValue;
}

bool WriteProfileInt(const char* section, const char* entry, int value)
{
    auto s = Open();
    s->setValue(Key(section, entry), value);
    // Forces the write now, so that status() reports on storing the value and not merely on
    // queuing it.
    s->sync();
    return s->status() == QSettings::NoError;
}

WString GetProfileString(const char* section, const char* entry, const WString& defaultValue)
{
    auto s = Open();
    QVariant v = s->value(Key(section, entry));
    // The default stands in for a missing entry only; a stored empty string is returned as empty.
    if (!v.isValid()) return defaultValue;
    return FromQ(v.toString());
}

bool WriteProfileString(const char* section, const char* entry, const WString& value)
{
    auto s = Open();
    s->setValue(Key(section, entry), ToQ(value));
    s->sync();
    return s->status() == QSettings::NoError;
}

void SetSettingsFileForTest(const WString& path) { g_testFile = path; }

void RecentFileList::Load()
{
    items_.clear();
    for (int i = 1; i <= max_; ++i) {
        std::string entry = "File" + std::to_string(i);
        WString p = GetProfileString("Recent File List", entry.c_str(), WString());
        // Gaps close up: with File1 and File3 stored, they become items 0 and 1.
        if (!p.empty()) items_.push_back(p);
    }
}

void RecentFileList::Save() const
{
    auto s = Open();
    for (int i = 1; i <= max_; ++i) {
        QString key = QStringLiteral("Recent File List/File%1").arg(i);
        // Entries count from 1 and items from 0. Slots past the end of the list are removed, or a
        // shortened list would bring old paths back at the next Load().
        if (size_t(i) <= items_.size())
            s->setValue(key, ToQ(items_[size_t(i) - 1]));
        else
            s->remove(key);
    }
    s->sync();
}

void RecentFileList::Add(const WString& path)
{
    if (path.empty()) return;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i] == path) {
            items_.erase(items_.begin() + long(i));
            break;
        }
    }
    // Any earlier copy has been erased by now, so the path appears once; the resize then drops the
    // oldest entry.
    items_.insert(items_.begin(), path);
    if (items_.size() > size_t(max_)) items_.resize(size_t(max_));
}

void RecentFileList::Remove(size_t index)
{
    // An index past the end is ignored.
    if (index < items_.size()) items_.erase(items_.begin() + long(index));
}
