// The typing buffer of the text layer and its typing thread.
//
// A typed code does not reach the box at once: it waits in the layer's 32-entry buffer, and a
// short-lived thread that wakes every 2 ms posts WM_FLUSH_WORDS to the edit overlay once codes
// wait and the keyboard has been quiet for more than 4 ms, and posts no other until that one
// has run. The overlay's handler then inserts
// every waiting code in one call, so that a burst of keys is laid out and rendered once. The
// thread ends 3000 ms after the last key and is started again by the next one.
//
// The buffer, its count, the last key's tick, the stop flag and the running mark are shared with
// the thread under the layer's one lock. The lock is never taken twice by one thread: QueueChar
// flushes a full buffer before it locks, and FlushChars takes the codes out under the lock and
// inserts them after releasing it. The thread decides to end, and marks itself ended, in one
// lock hold and only when no code waits, so a key queued while it ends is never lost: either
// the thread sees it, or QueueChar sees the thread ended and starts another. Only the layer's
// destruction drops codes.
#include <cstring>
#include <system_error>

#include "common/PrivateMessages.h"
#include "text/ui/DlgWorsTrans.h"
#include "text/ui/WordsLayer.h"

namespace {
constexpr uint32_t kWakeMs = 2;
constexpr int32_t kQuietMs = 4;
constexpr int32_t kEndMs = 3000;
}   // namespace

int CWordsLayer::QueueChar(int32_t code)
{
    bool full;
    {
        CriticalSectionLock lock(typingLock_);
        full = typingCount_ >= kTypingBufferSize;
    }
    if (full) FlushChars();

    bool startFailed = false;
    {
        CriticalSectionLock lock(typingLock_);
        // Only this thread adds codes, and the flush above emptied the buffer.
        if (typingCount_ >= kTypingBufferSize) return 0;
        typingBuffer_[typingCount_++] = code;
        lastKeyTick_ = GetTickCount();
        if (!threadRunning_) {
            stopFlag_ = 0;
            // A thread that ended by itself takes the lock no more: it is only returning.
            if (typingThread_.joinable()) typingThread_.join();
            threadRunning_ = true;
            if (!StartTypingThread()) {
                threadRunning_ = false;
                startFailed = true;
            }
        }
    }
    // Without a thread nobody would post the flush: post it from here, so that the key is not
    // left waiting for the next one.
    if (startFailed) Window::PostMessageTo(overlayHandle_, WM_FLUSH_WORDS, 0, 0);
    return 0;
}

bool CWordsLayer::StartTypingThread()
{
    if (threadStart_) return threadStart_(*this, typingThread_);
    try {
        typingThread_ = std::thread(&CWordsLayer::TypingThread, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CWordsLayer::SetTypingThreadStartForTest(TypingThreadStart start) { threadStart_ = std::move(start); }

void CWordsLayer::TypingThread(CWordsLayer* layer)
{
    for (;;) {
        Sleep(kWakeMs);
        if (layer->TypingThreadStep() != 0) return;
    }
}

int CWordsLayer::TypingThreadStep()
{
    bool post = false;
    bool ended = false;
    {
        CriticalSectionLock lock(typingLock_);
        if (stopFlag_) {
            // The layer is going away: what still waits goes with it.
            typingCount_ = 0;
            threadRunning_ = false;
            return -1;
        }
        const uint32_t now = GetTickCount();
        const int32_t quiet = int32_t(now - lastKeyTick_);
        // One flush waits in the queue at a time: a busy interface thread is not flooded.
        if (typingCount_ > 0 && !flushPosted_ && (quiet > kQuietMs || quiet < 0)) post = flushPosted_ = true;
        if (quiet < 0) {
            // The tick went back: start the wait again from now.
            lastKeyTick_ = now;
        } else if (quiet >= kEndMs && typingCount_ == 0) {
            stopFlag_ = 1;
            threadRunning_ = false;
            ended = true;
        }
    }
    if (post && !Window::PostMessageTo(overlayHandle_, WM_FLUSH_WORDS, 0, 0)) {
        CriticalSectionLock lock(typingLock_);
        flushPosted_ = false;
    }
    return ended ? -1 : 0;
}

void CWordsLayer::StopTypingThread()
{
    {
        CriticalSectionLock lock(typingLock_);
        stopFlag_ = 1;
    }
    // It sees the flag within one wake.
    if (typingThread_.joinable()) typingThread_.join();
    CriticalSectionLock lock(typingLock_);
    typingCount_ = 0;
    threadRunning_ = false;
}

int32_t CWordsLayer::WaitingCodes() const
{
    CriticalSectionLock lock(typingLock_);
    return typingCount_;
}

bool CWordsLayer::TypingThreadRunning() const
{
    CriticalSectionLock lock(typingLock_);
    return threadRunning_;
}

int CWordsLayer::FlushChars(bool posted)
{
    int32_t codes[kTypingBufferSize];
    int32_t count;
    {
        CriticalSectionLock lock(typingLock_);
        if (posted) flushPosted_ = false;
        count = typingCount_;
        if (count == 0) return -1;
        std::memcpy(codes, typingBuffer_, sizeof(int32_t) * size_t(count));
        std::memset(typingBuffer_, 0, sizeof typingBuffer_);
        typingCount_ = 0;
    }
    // Codes for an overlay that no longer shows are dropped.
    if (!OverlayVisible()) return -1;
    CWordsBase* box = SoleSelected();
    if (!box) return 0;
    const int32_t editState = overlay_->EditState();
    bitmapRefused_ = false;
    if (state_ == TextEditing) {
        if (editState == OverlaySelection) DeleteMouseSelection(box);
        if (box->InsertCodes(codes, count) == 0) Modified = 1;
    } else if (state_ == TextEditingPending) {
        if (editState == OverlaySelection) {
            DeleteMouseSelection(box);
            if (box->InsertCodes(codes, count) == 0) Modified = 1;
            state_ = TextEditing;
        } else if (editState == OverlayCaret) {
            box->BeginRunWithFormat(pendingFormat_);
            if (box->InsertCodesAfterFormat(codes, count) == 0) Modified = 1;
            state_ = TextEditing;
        }
    }
    // Shown here on the interface thread, after the codes went in: the typing thread only posts.
    TellIfBitmapRefused();
    return 0;
}
