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

bool NoticeService::isVersionOutOfDate() const
{
    const auto copy = notice();
    const auto today = todayHook ? todayHook() : todayIsoDate();
    return isOutOfDate (copy, currentVersion, today);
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

} // namespace pk::notice
