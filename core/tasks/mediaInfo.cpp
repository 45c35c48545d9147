/*
 * Queries the MediaInfo library for one file's play time and first video stream size. Filesystem
 * checks come first, then a Handle owns the library instance for the rest of the call. The
 * PlayTime text is converted by PlayTimeToLengthText, whose failure ends the query, and only after
 * that is the size filled in and ok set.
 */
#include "core/tasks/mediaInfo.h"

#include "core/tasks/timeText.h"

// The library's header uses size_t without including its definition.
#include <cstddef>
#include <cstdlib>

#include <MediaInfoDLL/MediaInfoDLL_Static.h>

#include <QFileInfo>

#include <cmath>
#include <string>

namespace {

// Stream number 0 is the first stream of that kind. A null answer becomes an empty string.
QString get(void* handle, MediaInfo_stream_C kind, const wchar_t* parameter) {
    const wchar_t* value =
        MediaInfo_Get(handle, kind, 0, parameter, MediaInfo_Info_Text, MediaInfo_Info_Name);
    return value ? QString::fromWCharArray(value) : QString();
}

// Owns one library handle; the library wants Close for the file and Delete
// for its own state, on every path.
class Handle final {
public:
    // Handle cannot be copied, so Close and Delete run exactly once per MediaInfo_New.
    Handle() : m_handle(MediaInfo_New()) {}
    ~Handle() {
        MediaInfo_Close(m_handle);
        MediaInfo_Delete(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    void* get() const { return m_handle; }

private:
    void* m_handle;
};

} // namespace

bool PlayTimeToLengthText(const QString& milliseconds, QString* lengthText, QString* error) {
    bool ok = false;
    const double ms = milliseconds.toDouble(&ok); // always a point, whatever the locale
    // This rejects text that is not a number, infinities, NaN and negative durations. Empty text
    // gets its own reason.
    if (!ok || !std::isfinite(ms) || ms < 0) {
        *error = milliseconds.isEmpty()
                     ? QStringLiteral("no play time could be found (not a video file, or a "
                                      "damaged one)")
                     : QStringLiteral("the play time '%1' is not a number").arg(milliseconds);
        return false;
    }
    *lengthText = SecondsToTimeText(ms / 1000.0);
    return true;
}

MediaInfoResult ReadMediaInfo(const QString& path) {
    MediaInfoResult result;
    const QFileInfo file(path);
    // A folder fails isFile, so it gets the "cannot be read" reason rather than "does not exist".
    if (!file.isFile() || !file.isReadable()) {
        result.error = file.exists() ? QStringLiteral("the file cannot be read")
                                     : QStringLiteral("the file does not exist");
        return result;
    }
    // Created only after the checks, so an early return from those checks opens no handle.
    const Handle handle;
    // The wide string lives past the Open call, so its buffer stays valid for it.
    const std::wstring wide = path.toStdWString();
    if (MediaInfo_Open(handle.get(), wide.c_str()) == 0) {
        result.error = QStringLiteral("the file cannot be opened");
        return result;
    }
    const QString playTime = get(handle.get(), MediaInfo_Stream_General, L"PlayTime");
    if (!PlayTimeToLengthText(playTime, &result.lengthText, &result.error))
        return result;
    // Without a video stream both lookups are empty and the size text is "x".
    result.sizeText = get(handle.get(), MediaInfo_Stream_Video, L"Width") + QLatin1Char('x') +
                      get(handle.get(), MediaInfo_Stream_Video, L"Height");
    result.ok = true;
    return result;
}
