// The data directory's checks and lock, the sweep of interrupted
// replacements, read-only files, and rescue files.
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>

#include "platform/files/bulk_files.h"
#include "platform/files/data_dir.h"
#include "platform/files/dos.h"
#include "platform/files/dos_copy.h"
#include "platform/files/rescue.h"
#include "platform/temp_home.h"

namespace {

class DataDir : public TempHome {
protected:
    void TearDown() override {
        data_dir_unlock();
        TempHome::TearDown();
    }
    // What another process gets when it tries the lock now.
    DataDirLock lock_in_child() {
        pid_t child = fork();
        if (child == 0) {
            data_dir_unlock();  // its copy of our descriptor, which would share our lock
            _exit(int(data_dir_lock()));
        }
        int status = 0;
        waitpid(child, &status, 0);
        return DataDirLock(WEXITSTATUS(status));
    }
    // A process that took the lock and was killed with it held.
    void killed_holder() {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        if (child == 0) {
            data_dir_unlock();
            char c = data_dir_lock() == DataDirLock::taken ? 'y' : 'n';
            [[maybe_unused]] ssize_t n = write(ready[1], &c, 1);
            pause();
            _exit(0);
        }
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, 'y');
        EXPECT_EQ(lock_in_child(), DataDirLock::busy);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(ready[0]);
        close(ready[1]);
    }
};

TEST_F(DataDir, UnusableDirectoriesAreFoundAtOnce) {
    put(root + "/a-file", "x");
    struct Case {
        std::string name;
        std::string home;
        DataDirProblem problem;
    };
    const std::vector<Case> cases = {
        {"usable", home, DataDirProblem::none},
        {"a file", root + "/a-file", DataDirProblem::not_a_directory},
        {"under a file", root + "/a-file/gedan", DataDirProblem::not_a_directory},
    };
    for (const Case& c : cases) {
        setenv("GEDAN_HOME", c.home.c_str(), 1);
        dos_init();
        EXPECT_EQ(data_dir_check(), c.problem) << c.name;
    }
    setenv("GEDAN_HOME", home.c_str(), 1);
    dos_init();
    int result = as_ordinary_user([&] {
        chmod(home.c_str(), 0500);
        DataDirProblem read_only = data_dir_check();
        setenv("GEDAN_HOME", (home + "/new").c_str(), 1);
        dos_init();
        DataDirProblem cannot_make = data_dir_check();
        return read_only == DataDirProblem::not_writable && cannot_make == DataDirProblem::cannot_create ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
}

// The lock file stays, and one that a killed holder left locks nothing; on
// a disk's file system and on tmpfs alike.
TEST_F(DataDir, OneHolderAtATimeAndNoneAfterItEnded) {
    std::vector<std::string> dirs = {home};
    char shm[] = "/dev/shm/gedan-lock-XXXXXX";
    if (mkdtemp(shm)) dirs.push_back(shm);
    for (const std::string& dir : dirs) {
        struct statfs fs {};
        statfs(dir.c_str(), &fs);
        SCOPED_TRACE(dir + (fs.f_type == TMPFS_MAGIC ? " (tmpfs)" : fs.f_type == EXT4_SUPER_MAGIC ? " (ext4)" : ""));
        setenv("GEDAN_HOME", dir.c_str(), 1);
        dos_init();
        EXPECT_EQ(lock_in_child(), DataDirLock::taken);  // the child's lock went with it
        EXPECT_EQ(listing(dir), std::vector<std::string>{".gedan.lock"});
        killed_holder();
        ASSERT_EQ(data_dir_lock(), DataDirLock::taken);
        EXPECT_EQ(data_dir_lock(), DataDirLock::taken);  // taking it again is harmless
        EXPECT_TRUE(data_dir_locked());
        EXPECT_EQ(lock_in_child(), DataDirLock::busy);
        data_dir_unlock();
        EXPECT_EQ(lock_in_child(), DataDirLock::taken);
        EXPECT_EQ(listing(dir), std::vector<std::string>{".gedan.lock"});
    }
    if (dirs.size() > 1) {
        unlink((dirs[1] + "/.gedan.lock").c_str());
        rmdir(dirs[1].c_str());
    }
}

// The lock file is none of the files a DOS listing or wildcard shows.
TEST_F(DataDir, TheLockFileIsNotAmongTheListedFiles) {
    ASSERT_EQ(data_dir_lock(), DataDirLock::taken);
    put(home + "/AT.N1", "x");
    std::vector<std::string> names;
    EXPECT_EQ(dos_match_files("C:\\*.*", names), 0);
    EXPECT_EQ(names, std::vector<std::string>{"AT.N1"});
    EXPECT_EQ(dos_glob("C:\\*.*"), std::vector<std::string>{home + "/AT.N1"});
    EXPECT_EQ(dos_delete("C:\\*.*"), 0);
    EXPECT_EQ(listing(home), std::vector<std::string>{".gedan.lock"});
}

TEST_F(DataDir, TheLockIsNotPassedToAProgramStartedInPlace) {
    ASSERT_EQ(data_dir_lock(), DataDirLock::taken);
    int open_fds_with_exec = 0;
    for (int fd = 3; fd < 1024; ++fd) {
        int flags = fcntl(fd, F_GETFD);
        if (flags < 0) continue;
        char link[64], target[4096] = {};
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t n = readlink(link, target, sizeof target - 1);
        if (n > 0 && std::string(target, size_t(n)).rfind(home, 0) == 0 && !(flags & FD_CLOEXEC)) ++open_fds_with_exec;
    }
    EXPECT_EQ(open_fds_with_exec, 0);
}

// Only what an ended writer left: a regular file of this user whose name
// carries a process id that no longer runs. The data directory, held by its
// lock, also loses the older names without an id.
TEST_F(DataDir, SweepRemovesOnlyInterruptedReplacements) {
    const std::string mine = ".gedan-" + std::to_string(getpid()) + "-a1B2c3";
    struct Case {
        std::string name;
        bool in_home_gone, elsewhere_gone;
    } cases[] = {
        {".gedan-999999999-a1B2c3", true, true},  // no such process
        {mine, false, false},                     // this process is writing it
        {".gedan-1-a1B2c3", false, false},        // a running process
        {".gedan-a1B2c3", true, false},           // the older name
        {".gedan-ZZZZZZ", true, false},
        {".gedan-999999999-abc", false, false},
        {".gedan-0999-abcdef", false, false},
        {".gedan-x9-abcdef", false, false},
        {".gedan-abc", false, false},
        {".gedan-abcdefg", false, false},
        {"gedan-abcdef", false, false},
        {".gedan-ab.def", false, false},
        {"AT.N1", false, false},
    };
    const std::string other = root + "/elsewhere";
    mkdir(other.c_str(), 0700);
    for (const Case& c : cases) {
        put(home + "/" + c.name, "x");
        put(other + "/" + c.name, "x");
    }
    // Not regular files, or another user's: kept everywhere.
    mkdir((home + "/.gedan-999999999-dir123").c_str(), 0700);
    symlink("AT.N1", (home + "/.gedan-999999999-link12").c_str());
    put(home + "/.gedan-999999999-other1", "x");
    ASSERT_EQ(lchown((home + "/.gedan-999999999-other1").c_str(), 12345, 12345), 0);

    EXPECT_EQ(sweep_replacement_temps(), 3);
    EXPECT_EQ(sweep_replacement_temps_in(other), 1);
    for (const Case& c : cases) {
        EXPECT_EQ(exists(home + "/" + c.name), !c.in_home_gone) << c.name;
        EXPECT_EQ(exists(other + "/" + c.name), !c.elsewhere_gone) << c.name;
    }
    for (const char* kept : {".gedan-999999999-dir123", ".gedan-999999999-link12", ".gedan-999999999-other1"})
        EXPECT_TRUE(exists(home + "/" + kept)) << kept;
}

// The drives that exist are swept at start; none is created for it.
TEST_F(DataDir, TheDriveSweepCreatesNoDrive) {
    const std::string d = root + "/stick";
    mkdir(d.c_str(), 0700);
    setenv("GEDAN_DRIVE_D", d.c_str(), 1);
    setenv("GEDAN_DRIVE_X", (root + "/gone").c_str(), 1);
    dos_init();
    put(d + "/.gedan-999999999-Zz9yX8", "killed mid-copy");
    put(d + "/GEDANKEN.TEL", "backup");
    EXPECT_EQ(sweep_drive_temps(), 1);
    EXPECT_EQ(listing(d), std::vector<std::string>{"GEDANKEN.TEL"});
    EXPECT_FALSE(exists(root + "/xdg/gedan-drives"));
    EXPECT_FALSE(exists(root + "/gone"));
}

// Root may write any file; one that nobody may write stays so for root too,
// and opens to be read.
TEST_F(DataDir, AReadOnlyRecordFileOpensToBeReadAndIsNeverWritten) {
    put(home + "/GEDANKEN.TEL", std::string(226, 'k'));
    chmod((home + "/GEDANKEN.TEL").c_str(), 0444);
    RecordFile f;
    ASSERT_EQ(record_open("C:\\GEDANKEN.TEL", f), 0);
    EXPECT_FALSE(record_writable(f));
    char record[226];
    EXPECT_EQ(record_read(f, 0, record, 226), 0);
    EXPECT_EQ(record_write(f, 0, std::string(226, 'x').data(), 226), 75);
    EXPECT_EQ(record_write(f, 226, std::string(226, 'x').data(), 226), 75);
    record_close(f);
    EXPECT_EQ(get(home + "/GEDANKEN.TEL"), std::string(226, 'k'));
    chmod((home + "/GEDANKEN.TEL").c_str(), 0644);
    ASSERT_EQ(record_open("C:\\GEDANKEN.TEL", f), 0);
    EXPECT_TRUE(record_writable(f));
    record_close(f);
}

TEST_F(DataDir, ReadOnlyFilesAreNeitherReplacedNorDeleted) {
    put(home + "/AT.N1", "old");
    chmod((home + "/AT.N1").c_str(), 0444);
    EXPECT_EQ(dos_write_file("C:\\AT.N1", "new"), 75);
    EXPECT_EQ(dos_delete_user_file("C:\\AT.N1"), 75);
    FileReplacement r;
    EXPECT_EQ(replace_begin("C:\\AT.N1", 10, r), 75);
    EXPECT_EQ(get(home + "/AT.N1"), "old");
    EXPECT_EQ(listing(home), std::vector<std::string>{"AT.N1"});
    chmod((home + "/AT.N1").c_str(), 0640);
    EXPECT_EQ(dos_write_file("C:\\AT.N1", "new"), 0);
    struct stat st {};
    stat((home + "/AT.N1").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(DataDir, FaultsHitTheChosenStepOfEveryWholeFileWrite) {
    put(home + "/AT.N1", "old");
    for (ReplaceStep step :
         {ReplaceStep::create, ReplaceStep::reserve, ReplaceStep::write, ReplaceStep::sync, ReplaceStep::rename}) {
        replace_inject_fault_at(step, 1, EIO);
        EXPECT_EQ(dos_write_file("C:\\AT.N1", "new"), 57) << int(step);
        EXPECT_EQ(replace_step_count(step), 1) << int(step);
        EXPECT_EQ(get(home + "/AT.N1"), "old") << int(step);
        EXPECT_EQ(listing(home), std::vector<std::string>{"AT.N1"}) << int(step);
    }
    replace_inject_fault_at(ReplaceStep::write, 2, ENOSPC);  // the second write, in the next replacement
    EXPECT_EQ(dos_write_file("C:\\AT.N1", "one"), 0);
    EXPECT_EQ(dos_write_file("C:\\AT.N1", "two"), 61);
    EXPECT_EQ(get(home + "/AT.N1"), "one");
    replace_inject_fault(0, 0);
}

TEST_F(DataDir, RescueFilesGoToTheStateDirectoryAndNeverReplaceOneAnother) {
    setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
    std::string first, second;
    ASSERT_EQ(rescue_write("C:\\AT.N3", "text 1\r\n", first), 0);
    ASSERT_EQ(rescue_write("C:\\AT.N3", "text 2\r\n", second), 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(root + "/state/gedan/AT.N3-", 0), 0u) << first;
    EXPECT_EQ(get(first), "text 1\r\n");
    EXPECT_EQ(get(second), "text 2\r\n");
    unsetenv("XDG_STATE_HOME");
    std::string fallback;
    ASSERT_EQ(rescue_write("AT.NRT", "memo", fallback), 0);
    EXPECT_EQ(fallback.rfind(root + "/user/.local/state/gedan/AT.NRT-", 0), 0u) << fallback;
    // A state directory that takes nothing: the home directory, then the
    // temporary directory, each file new and for the user alone.
    put(root + "/in-the-way", "a file");
    setenv("XDG_STATE_HOME", (root + "/in-the-way").c_str(), 1);
    std::string in_home;
    ASSERT_EQ(rescue_write("AT.NRT", "memo", in_home), 0);
    EXPECT_EQ(in_home.rfind(root + "/user/gedan-AT.NRT-", 0), 0u) << in_home;
    EXPECT_EQ(get(in_home), "memo");
    struct stat st {};
    ASSERT_EQ(stat(in_home.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const char* old_tmp = getenv("TMPDIR");
    const std::string saved_tmp = old_tmp ? old_tmp : "";
    setenv("HOME", (root + "/in-the-way").c_str(), 1);
    mkdir((root + "/tmp").c_str(), 0700);
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    std::string in_tmp;
    ASSERT_EQ(rescue_write("AT.NRT", "memo", in_tmp), 0);
    EXPECT_EQ(in_tmp.rfind(root + "/tmp/gedan-AT.NRT-", 0), 0u) << in_tmp;
    setenv("TMPDIR", (root + "/in-the-way").c_str(), 1);
    std::string none;
    EXPECT_NE(rescue_write("AT.NRT", "memo", none), 0);
    EXPECT_TRUE(none.empty());
    if (old_tmp) setenv("TMPDIR", saved_tmp.c_str(), 1);
    else unsetenv("TMPDIR");
    unsetenv("XDG_STATE_HOME");
}

// The file name a rescue at time t gets: dir/prefix + stem + the local time.
std::string rescue_name_at(const std::string& dir, const std::string& stem, time_t t) {
    struct tm local {};
    localtime_r(&t, &local);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return dir + "/" + stem + "-" + stamp;
}

// What a crash handler writes: one new file and its report line.
void rescue_one_memo() {
    int fd = crash_rescue_open("AT.NRT");
    bool written = fd >= 0 && crash_write_line(fd, "Zeile eins   ") && crash_write_line(fd, "") &&
                   crash_write_line(fd, "Zeile drei");
    crash_rescue_close(fd, written, "C:\\AT.NRT");
}

// The crash path with plain system calls: the rescue directory made as
// needed, names as rescue_write gives them (the local time worked out
// without localtime), never over another file, the same last places, the
// report, and the document named as lost when nothing takes it.
TEST_F(DataDir, ACrashRescuesAsTheOtherRescuesDoWithPlainSystemCalls) {
    setenv("XDG_STATE_HOME", (root + "/state/deeper").c_str(), 1);
    // A zone 5:45 east of UTC: the offset noted beforehand counts.
    const char* old_tz = getenv("TZ");
    const std::string saved_tz = old_tz ? old_tz : "";
    setenv("TZ", "NPT-5:45", 1);
    tzset();
    crash_rescue_set(rescue_one_memo);
    time_t before = time(nullptr);
    crash_rescue_prepare();
    testing::internal::CaptureStderr();
    crash_rescue_run(SIGSEGV);
    crash_rescue_run(SIGABRT);  // a second file beside the first
    time_t after = time(nullptr);
    crash_rescue_tell();
    std::string report = testing::internal::GetCapturedStderr();
    const std::string dir = root + "/state/deeper/gedan";
    std::vector<std::string> files = listing(dir);
    ASSERT_EQ(files.size(), 2u) << report;
    if (files[0].size() > files[1].size()) std::swap(files[0], files[1]);  // "-2.txt" sorts before ".txt"
    std::string first = dir + "/" + files[0];
    bool named = false;
    for (time_t t = before; t <= after; ++t) named = named || first == rescue_name_at(dir, "AT.NRT", t) + ".txt";
    EXPECT_TRUE(named) << first;
    EXPECT_EQ(dir + "/" + files[1], first.substr(0, first.size() - 4) + "-2.txt");
    EXPECT_EQ(get(first), "Zeile eins\r\n \r\nZeile drei\r\n");
    struct stat st {};
    ASSERT_EQ(stat(first.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(report, "gedan: Absturz durch SIGABRT\ngedan: Der Text wurde nicht gespeichert; er steht in " + dir +
                          "/" + files[1] + "\n");

    put(root + "/in-the-way", "a file");
    setenv("XDG_STATE_HOME", (root + "/in-the-way").c_str(), 1);
    crash_rescue_prepare();
    crash_rescue_run(SIGSEGV);
    std::vector<std::string> in_home = listing(root + "/user");
    EXPECT_EQ(std::count_if(in_home.begin(), in_home.end(),
                            [](const std::string& n) { return n.rfind("gedan-AT.NRT-", 0) == 0; }),
              1)
        << testing::PrintToString(in_home);

    const char* old_tmp = getenv("TMPDIR");
    const std::string saved_tmp = old_tmp ? old_tmp : "";
    setenv("HOME", (root + "/in-the-way").c_str(), 1);
    setenv("TMPDIR", (root + "/in-the-way").c_str(), 1);
    crash_rescue_prepare();
    testing::internal::CaptureStderr();
    crash_rescue_run(SIGBUS);
    crash_rescue_tell();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gedan: Absturz durch SIGBUS\ngedan: Text verloren: C:\\AT.NRT konnte weder gespeichert noch gerettet "
              "werden\n");
    crash_rescue_set(nullptr);
    if (old_tz) setenv("TZ", saved_tz.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    if (old_tmp) setenv("TMPDIR", saved_tmp.c_str(), 1);
    else unsetenv("TMPDIR");
    unsetenv("XDG_STATE_HOME");
}

}  // namespace
