// Where a whole-file replacement lands: links followed as the kernel's link
// protection would follow them, owners kept.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/files/bulk_files.h"
#include "platform/files/dos.h"
#include "platform/temp_home.h"

namespace {

constexpr uid_t kStranger = 12345;

class Replacement : public TempHome {
protected:
    std::string sticky;  // a directory like /tmp: sticky, anyone may write
    std::string victim;  // a file a planted link points to

    void SetUp() override {
        TempHome::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "links and files of another user need root";
        sticky = root + "/tmp";
        mkdir(sticky.c_str(), 0700);
        chmod(sticky.c_str(), 01777);
        chmod(root.c_str(), 0755);
        victim = root + "/victim";
        put(victim, "precious");
    }
    // A link at path to target, owned by uid.
    void plant(const std::string& path, const std::string& target, uid_t uid) {
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
        ASSERT_EQ(lchown(path.c_str(), uid, uid), 0) << path;
    }
    int write_host(const std::string& path) { return dos_write_user_file(path, "new"); }
};

TEST_F(Replacement, APlantedLinkInAStickyDirectoryIsNotFollowed) {
    plant(sticky + "/x.json", victim, kStranger);
    mkdir((root + "/dir").c_str(), 0755);
    plant(sticky + "/dirlink", root + "/dir", kStranger);
    // A link of the user's own that leads through the planted one.
    plant(root + "/mine", sticky + "/x.json", geteuid());
    for (const std::string& path : {sticky + "/x.json", sticky + "/dirlink/victim", root + "/mine"}) {
        EXPECT_EQ(write_host(path), 75) << path;
        EXPECT_EQ(get(victim), "precious") << path;
    }
    EXPECT_EQ(listing(sticky), (std::vector<std::string>{"dirlink", "x.json"}));
    EXPECT_EQ(listing(root + "/dir"), std::vector<std::string>{});
}

// The kernel's rule: a link of the user's own, or of the directory's owner,
// is followed; so is any link in a directory that is not sticky.
TEST_F(Replacement, LinksTheKernelWouldFollowAreWrittenThrough) {
    struct Case {
        std::string name;
        std::string dir;
        uid_t link_owner, dir_owner;
    } cases[] = {
        {"the user's own link in /tmp", sticky, geteuid(), 0},
        {"the directory owner's link", sticky, kStranger, kStranger},
        {"a stranger's link where only the owner writes", root + "/plain", kStranger, 0},
    };
    mkdir((root + "/plain").c_str(), 0755);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(victim, "precious");
        ASSERT_EQ(chown(c.dir.c_str(), c.dir_owner, c.dir_owner), 0);
        const std::string link = c.dir + "/link";
        unlink(link.c_str());
        plant(link, victim, c.link_owner);
        EXPECT_EQ(write_host(link), 0);
        EXPECT_EQ(get(victim), "new");
        struct stat st {};
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));  // the link stays
    }
}

// Links in the data directory and the drives are the user's own setting up,
// even when the directory is as open as /tmp.
TEST_F(Replacement, LinksInTheDataDirectoryAndTheDrivesAreWrittenThrough) {
    const std::string drive = root + "/stick";
    mkdir(drive.c_str(), 0700);
    setenv("GEDAN_DRIVE_D", drive.c_str(), 1);
    dos_init();
    for (const std::string& dir : {home, drive}) {
        chmod(dir.c_str(), 01777);
        put(victim, "precious");
        unlink((dir + "/AT.N1").c_str());
        plant(dir + "/AT.N1", victim, kStranger);
    }
    EXPECT_EQ(dos_write_file("C:\\AT.N1", "new"), 0);
    EXPECT_EQ(get(victim), "new");
    EXPECT_EQ(dos_write_file("D:\\AT.N1", "newer"), 0);
    EXPECT_EQ(get(victim), "newer");
}

// A replaced file stays its owner's: root writing another user's file
// (an import into their data directory) must not take it from them.
TEST_F(Replacement, AReplacedFileKeepsItsOwnerGroupAndMode) {
    const std::string file = home + "/GEDANKEN.TEL";
    put(file, "old");
    ASSERT_EQ(chown(file.c_str(), kStranger, kStranger + 1), 0);
    chmod(file.c_str(), 0640);
    EXPECT_EQ(dos_write_file("C:\\GEDANKEN.TEL", "new"), 0);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kStranger);
    EXPECT_EQ(st.st_gid, kStranger + 1);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(get(file), "new");
}

// fs.protected_symlinks, set for a scope where the machine lets us and put
// back afterwards.
struct LinkProtection {
    static constexpr const char* kPath = "/proc/sys/fs/protected_symlinks";
    std::string before;
    bool set = false;
    explicit LinkProtection(const char* value) {
        std::getline(std::ifstream(kPath), before);
        if (before == value) {
            set = true;
            return;
        }
        std::ofstream out(kPath);
        out << value << std::flush;
        std::string now;
        std::getline(std::ifstream(kPath), now);
        set = now == value;
    }
    ~LinkProtection() {
        std::string now;
        std::getline(std::ifstream(kPath), now);
        if (now != before) std::ofstream(kPath) << before << std::flush;
    }
};

// Another user who owns one entry on the path in /tmp swaps it between a
// real directory and a link to a directory of ours, as fast as he can,
// while we write through it: every write lands in the directory the path
// named, or is refused, and nothing, not even a temporary, appears where
// the link points.
TEST_F(Replacement, APathSwappedWhileItIsWrittenCannotRedirectTheWrite) {
    const char* tries_text = std::getenv("GEDAN_SWAP_TRIES");  // 300 unless asked for more
    const int tries = tries_text ? std::atoi(tries_text) : 300;
    const std::string target_dir = root + "/ours", real = sticky + "/d", link = sticky + "/l";
    mkdir(target_dir.c_str(), 0755);
    mkdir(real.c_str(), 0777);
    ASSERT_EQ(chown(real.c_str(), kStranger, kStranger), 0);
    plant(link, target_dir, kStranger);
    const int real_fd = open(real.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);  // wherever it is moved
    ASSERT_GE(real_fd, 0);
    const std::string real_now = "/proc/self/fd/" + std::to_string(real_fd);
    replace_skip_sync(true);
    for (const char* protection : {"0", "1"}) {
        LinkProtection sysctl(protection);
        if (!sysctl.set) {
            std::printf("fs.protected_symlinks cannot be set to %s here; that case is not run\n", protection);
            continue;
        }
        SCOPED_TRACE(std::string("fs.protected_symlinks=") + protection);
        pid_t swapper = fork();
        ASSERT_GE(swapper, 0);
        if (swapper == 0) {
            if (setgid(kStranger) != 0 || setuid(kStranger) != 0) _exit(1);
            prctl(PR_SET_PDEATHSIG, SIGKILL);  // after the change of user, which clears it
            for (;;) renameat2(AT_FDCWD, real.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
        }
        int written = 0, refused = 0, other = 0, redirected_at = -1;
        for (int i = 0; i < tries && redirected_at < 0; ++i) {
            int err = write_host(real + "/out.json");
            (err == 0 ? written : err == 75 ? refused : other)++;
            if (!listing(target_dir).empty()) redirected_at = i;
        }
        kill(swapper, SIGKILL);
        waitpid(swapper, nullptr, 0);
        EXPECT_EQ(redirected_at, -1) << "the write or its temporary went through the link: " << listing(target_dir)[0];
        std::printf("protected_symlinks=%s: %d written, %d refused, %d other failures\n", protection, written, refused,
                    other);
        EXPECT_EQ(listing(real_now), written ? std::vector<std::string>{"out.json"} : std::vector<std::string>{});
        EXPECT_EQ(listing(sticky), (std::vector<std::string>{"d", "l"}));
        EXPECT_EQ(other, 0);
        unlink((real_now + "/out.json").c_str());
    }
    replace_skip_sync(false);
    close(real_fd);
}

TEST_F(Replacement, TheTemporaryCarriesTheWritersProcessId) {
    FileReplacement r;
    ASSERT_EQ(replace_begin("C:\\AT.N1", 3, r), 0);
    const std::string prefix = home + "/.gedan-" + std::to_string(getpid()) + "-";
    EXPECT_EQ(r.temp_path.rfind(prefix, 0), 0u) << r.temp_path;
    EXPECT_EQ(r.temp_path.size(), prefix.size() + 6);
    EXPECT_TRUE(is_replacement_temp_name(r.temp_path.substr(home.size() + 1)));
    EXPECT_EQ(sweep_replacement_temps(), 0);  // in use: not swept
    replace_remove_live_temps();              // as a signal handler does
    EXPECT_FALSE(exists(r.temp_path));
    replace_abandon(r);
}

}  // namespace
