// Where a whole-file replacement lands: links followed as the kernel's link
// protection would follow them, owners kept.
#include <sys/stat.h>
#include <unistd.h>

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
