/*
 * Splits one clean between a file remover and a cookie remover and joins them again through a
 * counter. Start sets removers_left to the number of non-empty lists, and each remover's Done
 * takes one off in On_Remover_Done; the one that brings it to 0 reports clean_done. What the
 * removers report as not removed goes into the shared results on the way.
 */
#include "CFileCleanJob.h"

#include "CProgramLog.h"

CFileCleanJob::CFileCleanJob(CFileScanResults &results_, Events events_)
    : results(results_), events(std::move(events_))
{
    file_remover.ConnectStateChanged([this](FileSystem::FileRemover::State::Enumeration state) {
        if (state == FileSystem::FileRemover::State::Done)
            On_Remover_Done();
    });
    file_remover.ConnectFileNotRemoved(
        [this](std::uint64_t, std::uint64_t, std::wstring path, FileSystem::FileRemover::Kept_Reason reason) {
            results.Add_Kept_File(path, reason);
        });
    file_remover.ConnectFileRemoved([this](std::uint64_t number, std::uint64_t, std::wstring) {
        // The exchange takes the single permit: after one report, further removals pass unreported
        // until Progress_Handled gives it back, so the numbers the page sees may jump, say from 3
        // to 40.
        if (progress_ready.exchange(0) && events.progress)
            events.progress(number);
    });
    cookie_remover.ConnectStateChanged([this](FileSystem::IECacheRemover::State::Enumeration state) {
        if (state == FileSystem::IECacheRemover::State::Done)
            On_Remover_Done();
    });
    cookie_remover.ConnectEntryNotRemoved(
        [this](std::uint64_t, std::uint64_t, const IECache &entry) { results.Add_Kept_Cookie(entry.SourceUrlName); });
}

CFileCleanJob::~CFileCleanJob()
{
    file_remover.Stop();
}

void CFileCleanJob::Keep_Ticked(const std::set<std::wstring> &ticked, const std::set<std::wstring> &unticked,
                                std::list<std::wstring> &files, std::list<IECache> &cookies)
{
    // A text in neither set counts as unticked too, so an entry that no row shows is dropped from
    // the lists.
    auto shown_unticked = [&](const std::wstring &text) { return !ticked.count(text) || unticked.count(text); };
    files.remove_if(shown_unticked);
    cookies.remove_if(
        [&](const IECache &entry) { return shown_unticked(CFileScanResults::Get_Cookie_Text(entry.SourceUrlName)); });
}

void CFileCleanJob::Keep_Ticked(const std::set<std::wstring> &ticked, const std::set<std::wstring> &unticked,
                                std::list<FileSystem::Scanned_File> &files, std::list<IECache> &cookies)
{
    // The paths go through the other overload and the survivors select the records, so each kept
    // file still has the identity its scan recorded.
    std::list<std::wstring> paths;
    for (const FileSystem::Scanned_File &file : files)
        paths.push_back(file.path);
    Keep_Ticked(ticked, unticked, paths, cookies);
    std::set<std::wstring> kept(paths.begin(), paths.end());
    files.remove_if([&](const FileSystem::Scanned_File &file) { return !kept.count(file.path); });
}

int CFileCleanJob::Start(const std::list<std::wstring> &files, const std::list<IECache> &cookies)
{
    std::list<FileSystem::Scanned_File> named;
    for (const std::wstring &path : files)
        named.push_back({path, false, {}});
    return Start(named, cookies);
}

int CFileCleanJob::Start(const std::list<FileSystem::Scanned_File> &files, const std::list<IECache> &cookies)
{
    CProgramLog *log = GetProgramLog();
    const int count = (files.empty() ? 0 : 1) + (cookies.empty() ? 0 : 1);
    // counted before either starts: a quick remover must not end the clean alone
    removers_left = count;
    // The last clean may have ended with a report still unhandled; without this reset the new one
    // would begin with its progress blocked.
    progress_ready = 1;
    if (!files.empty()) {
        file_remover.StartScanned(files);
        if (log) {
            log->WriteEntry(L"Remove File", L"List to remove:");
            for (const FileSystem::Scanned_File &file : files)
                log->WriteLine(file.path.c_str());
        }
    }
    if (!cookies.empty()) {
        cookie_remover.Start(cookies);
        if (log) {
            log->WriteEntry(L"Remove Cookies", L"List to remove:");
            for (const IECache &entry : cookies)
                log->WriteLine(entry.LocalFileName.c_str());
        }
    }
    return count;
}

void CFileCleanJob::Stop()
{
    file_remover.Stop();
}

void CFileCleanJob::On_Remover_Done()
{
    // fetch_sub returns the value before the subtraction: of two removers the first gets 2 and the
    // second gets 1, so just one of them reports the end even when both finish together.
    if (removers_left.fetch_sub(1) == 1 && events.clean_done)
        events.clean_done();
}
