/*
 * Collects what the platform's crash report needs while the program is still healthy, so that only
 * the text for the exception is worked out at the crash itself. App_InstallCrashHandler copies
 * directories, name parts and messages into one setup record and hands over DescribeException as
 * the callback. Revision and current directory are therefore those of the install call.
 */
#include "app/shell/crash_handler.h"

#include <exception>
#include <string>

#include "app/shell/app_globals.h"
#include "platform/crash_report.h"
#include "platform/file_system.h"
#include "platform/machine.h"
#include "util/base/msg.h"

namespace {

constexpr const char* kCaption = "KVT2 Crashed";
constexpr const char* kSaved = "Velmora crashed. Report saved to %s. Send both the .dmp and .txt file to Zantor";

/// Creates each missing directory of the path in turn; failures show later, when the report is written.
void CreateDirs(const std::string& path) {
    // The search starts at 1 so that the leading slash of an absolute path is not taken for a
    // directory. For "/a/b/c" the loop creates "/a" and "/a/b", and the call after it "/a/b/c".
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        platform::CreateDir(path.substr(0, slash));
    }
    platform::CreateDir(path);
}

std::string DescribeException(std::exception_ptr error) {
    // Lines the logger still holds belong before the crash notice.
    if (AppLogger) AppLogger->FlushAll();
    if (!error) return "Terminated without an exception";
    // An exception_ptr can only be examined by rethrowing it; the last handler keeps unknown types
    // from escaping.
    try {
        std::rethrow_exception(error);
    } catch (const v3d_CUtilMsg& msg) {
        return "Uncaught error: " + std::string(msg.FormatText().View()) + " (" + std::string(msg.m_Code.View()) + ")";
    } catch (const std::exception& e) {
        return std::string("Uncaught exception: ") + e.what();
    } catch (...) {
        return "Uncaught exception of unknown type";
    }
}

}  // namespace

v3d_CUtilStr App_CrashDir() {
    const std::string state = platform::UserStateDir();
    if (state.empty()) return {};
    const std::string dir = state + "/velmora/crash";
    CreateDirs(dir);
    return v3d_CUtilStr(std::string_view(dir));
}

v3d_CUtilStr App_FileNamePart(std::string_view text) {
    std::string part(text);
    for (char& c : part) {
        if (c == '/' || c == '\\') c = '_';
    }
    return v3d_CUtilStr(std::string_view(part));
}

void App_InstallCrashHandler() {
    const v3d_CUtilStr crashDir = App_CrashDir();
    const std::string machine = platform::MachineName();
    platform::CrashReportSetup setup;
    // Without a crash directory the current one moves to first place, and "." replaces it when
    // unknown, so the list is never empty.
    if (!crashDir.IsEmpty()) setup.dirs.emplace_back(crashDir.View());
    const platform::OsResult<std::string> current = platform::CurrentDir();
    setup.dirs.push_back(current.error ? std::string(".") : current.value);
    setup.namePrefix = std::string(App_FileNamePart(machine.empty() ? "UNKNOWN" : machine).View()) + "-";
    setup.nameSuffix = "-" + std::string(App_FileNamePart(AppRevision.IsEmpty() ? "NOREV" : AppRevision.View()).View());
    setup.logFile = "log_main.log";
    setup.caption = kCaption;
    setup.savedText = kSaved;
    setup.failedText = "Unable to create a log file on " + std::string(crashDir.View()) + " or currentdir.";
    setup.describeException = DescribeException;
    platform::InstallCrashReport(setup);
}
