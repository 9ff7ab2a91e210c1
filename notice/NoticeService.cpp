#include "NoticeService.h"

namespace pk::notice
{

NoticeService::NoticeService (juce::String currentVersionText)
    : currentVersion (std::move (currentVersionText))
{
}

NoticeService::~NoticeService() = default;

void NoticeService::loadState()
{
}

void NoticeService::checkIfDue()
{
}

NoticeBannerState NoticeService::banner() const
{
    std::optional<Notice> noticeCopy;
    NoticeDismissState dismissCopy;
    {
        std::lock_guard<std::mutex> lock (stateLock);
        noticeCopy = cachedNotice;
        dismissCopy = dismissState;
    }
    const auto today = todayHook ? todayHook() : todayIsoDate();
    return buildNoticeBanner (noticeCopy, currentVersion, today, dismissCopy);
}

bool NoticeService::isVersionOutOfDate() const
{
    return banner().outOfDate;
}

std::optional<Notice> NoticeService::notice() const
{
    std::lock_guard<std::mutex> lock (stateLock);
    return cachedNotice;
}

void NoticeService::setVerifiedNotice (std::optional<Notice> verified)
{
    std::lock_guard<std::mutex> lock (stateLock);
    cachedNotice = std::move (verified);
}

NoticeDismissState NoticeService::dismissals() const
{
    std::lock_guard<std::mutex> lock (stateLock);
    return dismissState;
}

void NoticeService::setDismissState (NoticeDismissState state)
{
    std::lock_guard<std::mutex> lock (stateLock);
    dismissState = std::move (state);
}

} // namespace pk::notice
