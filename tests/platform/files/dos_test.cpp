// Drives, DOS path resolution, wildcards and the file operations over them.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "platform/files/dos.h"
#include "platform/files/file_stamp.h"
#include "platform/temp_home.h"
#include "platform/text/cp437.h"

namespace {

// Puts real files into a temporary directory tree, calls the platform layer with DOS paths, and
// checks both the DOS error number it returns and what then lies on the host. Drive C: is the data
// directory, and other drives are directories named by environment variables or made under the XDG
// directory. The later tests cover whole-file replacement and record files, which read and write
// at byte offsets through a descriptor that stays open. The current drive and the injected faults
// are held by the platform layer, so the order of calls within a test matters. The wildcard and
// errno tables need no files and run without the fixture.
class DosTest : public TempHome {};

// The test makes no call of its own before looking, so the directory must already exist when a
// test body starts. Mode 0700 shuts out group and others.
TEST_F(DosTest, DataDirectoryIsCreatedPrivate) {
    struct stat st {};
    ASSERT_EQ(stat(home.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(program_dir_of(), "C:\\");
    EXPECT_EQ(current_drive(), "C:");
}

TEST_F(DosTest, DataDirectoryFallsBackToXdgDataHome) {
    unsetenv("GEDAN_HOME");
    // The tests run dos_init again after changing GEDAN_HOME. The GEDAN_DRIVE_ variables further
    // down are set without it and still take effect.
    dos_init();
    std::string host;
    ASSERT_EQ(dos_resolve("C:\\X.TXT", host), 0);
    EXPECT_EQ(host, root + "/xdg/gedan/X.TXT");
    EXPECT_TRUE(exists(root + "/xdg/gedan"));
}

TEST_F(DosTest, ResolvesPathsAgainstWhatExists) {
    mkdir((home + "/Sub").c_str(), 0700);
    put(home + "/Gedanken.tel", "x");
    put(home + "/Sub/Inner.TXT", "x");
    put(home + "/äpfel.txt", "x");
    struct Case {
        std::string dos;
        int error;
        std::string host;  // below the data directory
    };
    // The host part is appended to the data directory, so "" with error 0 means that directory
    // itself. An existing name is returned in its spelling on disk, a new last name as typed. In
    // C:\SUB\..\..\NEW.TXT the first ".." leaves Sub, the second stays at the root, and the result
    // is /NEW.TXT. Only the last part may be missing: a missing directory, or a file in a
    // directory's place, gives 76. The literal with \x01 is split because the B after it would
    // otherwise be read as another hex digit.
    const std::vector<Case> cases = {
        {"C:\\GEDANKEN.TEL", 0, "/Gedanken.tel"},
        {"c:/gedanken.tel", 0, "/Gedanken.tel"},
        {"GEDANKEN.TEL", 0, "/Gedanken.tel"},
        {"\\sub\\inner.txt", 0, "/Sub/Inner.TXT"},
        {"C:\\SUB/INNER.TXT", 0, "/Sub/Inner.TXT"},
        {"C:\\..\\..\\GEDANKEN.TEL", 0, "/Gedanken.tel"},
        {"C:\\SUB\\..\\..\\NEW.TXT", 0, "/NEW.TXT"},
        {"C:\\.\\Sub\\.\\New.Txt", 0, "/Sub/New.Txt"},
        {"C:\\ÄPFEL.TXT"_cp, 0, "/äpfel.txt"},
        {"C:\\Übel.txt"_cp, 0, "/Übel.txt"},
        {"C:\\", 0, ""},
        {"C:", 0, ""},
        {"C:\\NOPE\\X.TXT", 76, ""},
        {"C:\\GEDANKEN.TEL\\X.TXT", 76, ""},
        {"Q:\\X.TXT", 71, ""},
        {"C:\\A\x01"
         "B",
         64, ""},
        {"C:\\A|B", 64, ""},
        {"C:\\AT.N??", 64, ""},
        {"1:\\X", 64, ""},
    };
    for (const Case& c : cases) {
        std::string host;
        int err = dos_resolve(c.dos, host);
        // DOS paths are held in code page 437, so they are turned back into UTF-8 to be readable
        // in a failure message.
        EXPECT_EQ(err, c.error) << cp437::to_utf8(c.dos);
        if (c.error == 0) {
            EXPECT_EQ(host, home + c.host) << cp437::to_utf8(c.dos);
        }
    }
}

TEST_F(DosTest, ExactSpellingWinsOverAnotherCase) {
    put(home + "/abc", "lower");
    put(home + "/ABC", "upper");
    std::string host;
    ASSERT_EQ(dos_resolve("C:\\ABC", host), 0);
    EXPECT_EQ(host, home + "/ABC");
    ASSERT_EQ(dos_resolve("C:\\abc", host), 0);
    EXPECT_EQ(host, home + "/abc");
    // This spelling matches neither file exactly and both without regard to case. 'A' (0x41) sorts
    // before 'a' (0x61), so ABC is the one taken.
    ASSERT_EQ(dos_resolve("C:\\Abc", host), 0);
    EXPECT_EQ(host, home + "/ABC");  // the first in sorted order
}

TEST_F(DosTest, UserPathsMayBeHostPaths) {
    struct Case {
        std::string typed;
        int error;
        std::string host;
    };
    // A leading "/" or "~/" marks a host path, whose characters are still converted from code page
    // 437. A tilde without the slash is an ordinary first letter, so ~EXPORT.TXT lands on the
    // current drive. Here the host field is the complete path.
    const std::vector<Case> cases = {
        {"/tmp/Export.txt", 0, "/tmp/Export.txt"},
        {"~/Texte/Kapitel.txt", 0, root + "/user/Texte/Kapitel.txt"},
        {"/tmp/Grüße.txt"_cp, 0, "/tmp/Grüße.txt"},
        {"C:\\EXPORT.TXT", 0, home + "/EXPORT.TXT"},
        {"EXPORT.TXT", 0, home + "/EXPORT.TXT"},
        {"~EXPORT.TXT", 0, home + "/~EXPORT.TXT"},
        {"", 64, ""},
        {"Q:\\EXPORT.TXT", 71, ""},
    };
    for (const Case& c : cases) {
        std::string host;
        EXPECT_EQ(dos_resolve_user_path(c.typed, host), c.error) << cp437::to_utf8(c.typed);
        // Checked for the failing rows too: the string starts empty and must still be empty after
        // an error.
        EXPECT_EQ(host, c.host) << cp437::to_utf8(c.typed);
    }
}

TEST_F(DosTest, DrivesComeFromTheEnvironment) {
    EXPECT_EQ(select_drive("Q:"), 71);
    EXPECT_EQ(current_drive(), "C:");
    std::string host;
    EXPECT_EQ(dos_write_file("D:\\X.TXT", "x"), 71);

    mkdir((root + "/stick").c_str(), 0700);
    setenv("GEDAN_DRIVE_D", (root + "/stick").c_str(), 1);
    // Drive letters count in either case, and select_drive below takes the letter without its
    // colon as well. The drive is reported as "D:" whichever way it was given.
    ASSERT_EQ(dos_write_file("d:\\X.TXT", "x"), 0);
    EXPECT_EQ(get(root + "/stick/X.TXT"), "x");
    ASSERT_EQ(select_drive("d"), 0);
    EXPECT_EQ(current_drive(), "D:");
    // A path without a drive letter belongs to the current drive, so after the switch it resolves
    // below the stick and no longer below the data directory.
    ASSERT_EQ(dos_resolve("\\Y.TXT", host), 0);
    EXPECT_EQ(host, root + "/stick/Y.TXT");

    setenv("GEDAN_DRIVE_X", (root + "/missing").c_str(), 1);
    EXPECT_EQ(select_drive("X:"), 71);  // a named directory that is not there is not ready
    EXPECT_EQ(current_drive(), "D:");
}

// Selecting A: is enough to create its directory, and writing to B: creates that one without
// selecting it. A directory named in a GEDAN_DRIVE_ variable is treated differently: if it is
// missing, the drive is not ready.
TEST_F(DosTest, FloppyDrivesDefaultUnderXdgAndAreCreatedOnUse) {
    EXPECT_FALSE(exists(root + "/xdg/gedan-drives/A"));
    ASSERT_EQ(select_drive("A:"), 0);
    EXPECT_TRUE(exists(root + "/xdg/gedan-drives/A"));
    ASSERT_EQ(dos_write_file("B:\\GEDANKEN.TEL", "card"), 0);
    EXPECT_EQ(get(root + "/xdg/gedan-drives/B/GEDANKEN.TEL"), "card");
}

TEST_F(DosTest, DiskFreeIsWhatStatvfsGivesTheUser) {
    struct statvfs vfs {};
    ASSERT_EQ(statvfs(home.c_str(), &vfs), 0);
    int64_t free_bytes = disk_free();
    EXPECT_GT(free_bytes, 0);
    // f_bavail leaves out the blocks reserved for root, and f_frsize is the unit it counts in. The
    // margin of 64 MB allows for other processes using the same file system between the two
    // measurements.
    EXPECT_NEAR(double(free_bytes), double(vfs.f_bavail) * double(vfs.f_frsize), 64.0 * 1024 * 1024);

    // The injected figure belongs to one drive, not to whichever is current, so it shows only once
    // A: is selected.
    dos_inject_disk_free('a', 1000);
    EXPECT_NE(disk_free(), 1000);  // C: is still measured
    ASSERT_EQ(select_drive("A:"), 0);
    EXPECT_EQ(disk_free(), 1000);

    mkdir((root + "/stick").c_str(), 0700);
    setenv("GEDAN_DRIVE_D", (root + "/stick").c_str(), 1);
    ASSERT_EQ(select_drive("D:"), 0);
    // D: stays selected while its directory goes, which leaves nothing to measure. The answer is
    // then -1, which a caller can tell from the 0 of a full drive.
    rmdir((root + "/stick").c_str());  // the stick is pulled
    EXPECT_EQ(disk_free(), -1);
}

TEST(DosWildcard, MatchesAsDos) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const std::vector<Case> cases = {
        {"at.n??", "AT.N1", true},
        {"at.n??", "AT.N15", true},
        {"at.n??", "AT.NRT", true},
        {"at.n??", "AT.N0", true},
        {"at.n??", "AT.N", true},
        {"at.n??", "AT.N123", false},
        {"at.n??", "AT.X1", false},
        {"at.n??", "ATX.N1", false},
        {"at.n??", "AT", false},
        {"*.*", "README", true},
        {"*.*", "AT.NRT", true},
        {"*.*", "a.b", true},
        {"*", "README", true},
        {"*", "AT.NRT", false},
        {"*.TEL", "gedanken.tel", true},
        {"G*.TEL", "gedanken.tel", true},
        {"G*N.TEL", "GEDANKEN.TEL", true},
        {"X*.TEL", "GEDANKEN.TEL", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"??.*", "A.X", true},
        {"gedan.exe", "GEDAN.EXE", true},
        {"ÄPFEL.*", "äpfel.txt", true},
        {"*.n?", "AT.N15", false},
    };
    for (const Case& c : cases) {
        // The matcher gets code page 437 bytes, not the UTF-8 of the table. The ÄPFEL row passes
        // only if upper and lower case are matched for letters beyond ASCII as well.
        std::string pattern = cp437::from_utf8(c.pattern), name = cp437::from_utf8(c.name);
        EXPECT_EQ(dos_wildcard_match(pattern, name), c.match) << c.pattern << " ~ " << c.name;
    }
}

TEST_F(DosTest, FindGlobAndDeleteByPattern) {
    put(home + "/AT.N1", "1");
    put(home + "/at.n15", "fifteen");
    put(home + "/AT.NRT", "memo");
    put(home + "/AT.N123", "x");
    put(home + "/GEDANKEN.TEL", "x");
    mkdir((home + "/AT.N2").c_str(), 0700);  // directories are not files

    std::vector<std::string> found = dos_glob("C:\\at.n??");
    // Host paths come back in their spelling on disk and in byte order, which puts the lower-case
    // at.n15 last. AT.N123 is one character too long for the pattern.
    EXPECT_EQ(found, (std::vector<std::string>{home + "/AT.N1", home + "/AT.NRT", home + "/at.n15"}));

    // find_first gives -1 for a match and 0 for none, and a missing directory also counts as none.
    // found_size refers to the match just found, so it has to be asked before the next search:
    // "fifteen" has 7 bytes.
    EXPECT_EQ(find_first("C:\\AT.N15"), -1);
    EXPECT_EQ(found_size(), 7);
    EXPECT_EQ(find_first("C:\\NOTHERE.*"), 0);
    EXPECT_EQ(find_first("C:\\NODIR\\*.*"), 0);

    // The directory AT.N2 fits the pattern but is passed over without an error. When it is the
    // only match left, the same call reports 53, as for a missing file.
    EXPECT_EQ(dos_delete("C:\\AT.N??"), 0);
    EXPECT_EQ(listing(home), (std::vector<std::string>{"AT.N123", "AT.N2", "GEDANKEN.TEL"}));
    EXPECT_EQ(dos_delete("C:\\AT.N??"), 53);
    EXPECT_EQ(dos_delete("C:\\MISSING.TXT"), 53);
    EXPECT_EQ(dos_delete("C:\\gedanken.tel"), 0);
    EXPECT_FALSE(exists(home + "/GEDANKEN.TEL"));
}

// A file changed from outside is seen by its stamp however it was changed,
// also rewritten in place with its old length and times (touch -r); the
// card file's open record file sees the same.
TEST_F(DosTest, AChangeFromOutsideIsSeenEvenWithTheOldSizeAndTime) {
    struct Case {
        const char* what;
        std::function<void(const std::string& host)> change;
        bool seen;
    };
    // "abc\r\n" and "xyz\r\n" are both five bytes long, so in the second row neither size nor
    // modification time gives the change away. The first row guards against reporting a change
    // where there was none.
    const Case cases[] = {
        {"nothing", [](const std::string&) {}, false},
        {"rewritten in place, times set back", [](const std::string& h) { rewrite_in_place(h, "xyz\r\n"); }, true},
        {"longer", [this](const std::string& h) { put(h, "abcd\r\n"); }, true},
        {"deleted", [](const std::string& h) { std::remove(h.c_str()); }, true},
    };
    for (const Case& c : cases) {
        const std::string host = home + "/AT.NRT";
        put(host, "abc\r\n");
        // The stamp and the open record file must both be taken before the change, as each is
        // compared with the state it saw then. In the last row the descriptor outlives the deleted
        // name, and the change must be noticed all the same.
        const FileStamp seen = dos_file_stamp("C:\\AT.NRT");
        RecordFile f;
        ASSERT_EQ(record_open("C:\\AT.NRT", f), 0);
        c.change(host);
        EXPECT_EQ(!same_file_stamp(dos_file_stamp("C:\\AT.NRT"), seen), c.seen) << c.what;
        EXPECT_EQ(record_changed_outside(f), c.seen) << c.what;
        record_close(f);
    }
    // A missing file yields the default stamp, so a file that is absent both times compares as
    // unchanged.
    EXPECT_TRUE(same_file_stamp(dos_file_stamp("C:\\NONE.TXT"), FileStamp{})) << "no file is no file";
}

TEST_F(DosTest, ExistsSizeAndRead) {
    put(home + "/AT.NRT", "abc\r\n");
    int64_t size = -1;
    EXPECT_TRUE(dos_exists("C:\\at.nrt"));
    EXPECT_FALSE(dos_exists("C:\\AT.N1"));
    EXPECT_EQ(dos_file_size("C:\\AT.NRT", size), 0);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(dos_file_size("C:\\AT.N1", size), 53);

    // The old content shows whether a read replaces the buffer or adds to it. A failed read must
    // empty it, so that a caller cannot take earlier bytes for the file's.
    std::string bytes = "stale";
    EXPECT_EQ(dos_read_file("C:\\AT.NRT", bytes), 0);
    EXPECT_EQ(bytes, "abc\r\n");
    EXPECT_EQ(dos_read_file("C:\\AT.N1", bytes), 53);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(dos_read_user_file(home + "/AT.NRT", bytes, 3), 0);  // only the head of an oversized file
    EXPECT_EQ(bytes, "abc");
}

TEST_F(DosTest, ReadingSomethingThatIsNotAFileFailsWithoutBlocking) {
    mkdir((home + "/DIR").c_str(), 0700);
    // A plain open of a FIFO for reading waits until someone opens it for writing. Nobody does
    // here, so a read that did not guard against this would hang the test.
    ASSERT_EQ(mkfifo((home + "/PIPE").c_str(), 0600), 0);
    std::string bytes;
    EXPECT_EQ(dos_read_file("C:\\DIR", bytes), 75);
    EXPECT_EQ(dos_read_file("C:\\PIPE", bytes), 75);
    EXPECT_EQ(dos_write_file("C:\\DIR", "x"), 75);
    EXPECT_EQ(dos_delete("C:\\DIR"), 75);
}

TEST_F(DosTest, WriteReplacesTheFileAndKeepsItsMode) {
    put(home + "/AT.NRT", "old");
    // The replacement is a new file put under the old name, so the mode has to be carried over to
    // it. The lower-case path in the write must find AT.NRT and not create a second file.
    chmod((home + "/AT.NRT").c_str(), 0640);
    ASSERT_EQ(dos_write_file("C:\\at.nrt", "new text"), 0);
    EXPECT_EQ(get(home + "/AT.NRT"), "new text");
    EXPECT_EQ(listing(home), std::vector<std::string>{"AT.NRT"});  // no temporary left, no second spelling
    struct stat st {};
    ASSERT_EQ(stat((home + "/AT.NRT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(DosTest, WriteThroughASymbolicLinkKeepsTheLink) {
    put(root + "/real.txt", "old");
    ASSERT_EQ(symlink((root + "/real.txt").c_str(), (home + "/AT.NRT").c_str()), 0);
    ASSERT_EQ(dos_write_file("C:\\AT.NRT", "new"), 0);
    struct stat st {};
    // lstat looks at the link itself, where stat would report the file behind it. Had the
    // replacement been renamed over the link, this would be a regular file and real.txt would
    // still hold "old".
    ASSERT_EQ(lstat((home + "/AT.NRT").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(get(root + "/real.txt"), "new");
}

TEST_F(DosTest, FailedWriteLeavesTheOldFileByteForByte) {
    // The length is 8 + 8 + 1 bytes: two lines with their CR LF, then the byte 0x1A, which has to
    // survive along with the rest.
    const std::string old_bytes = std::string("line 1\r\nline 2\r\n\x1A", 17);
    struct Case {
        int err;
        int dos_error;
    };
    const std::vector<Case> cases = {{EIO, 57}, {ENOSPC, 61}, {EDQUOT, 61}, {EROFS, 70}};
    for (const Case& c : cases) {
        put(home + "/AT.NRT", old_bytes);
        // An injected fault is used up by one write, so it is armed again for each row.
        dos_inject_write_fault(c.err);
        EXPECT_EQ(dos_write_file("C:\\AT.NRT", std::string(100000, 'x')), c.dos_error) << c.err;
        EXPECT_EQ(get(home + "/AT.NRT"), old_bytes) << c.err;
        EXPECT_EQ(listing(home), std::vector<std::string>{"AT.NRT"}) << c.err;
    }
    EXPECT_EQ(dos_write_file("C:\\AT.NRT", "after"), 0);  // the fault hit one write only
    EXPECT_EQ(get(home + "/AT.NRT"), "after");
}

TEST_F(DosTest, WriteIntoReadOnlyDirectoryKeepsTheOldFile) {
    put(home + "/AT.NRT", "old");
    // Root is not held back by a directory's mode bits, so the refusal can only be seen as an
    // ordinary user. Replacing and deleting both change entries of the directory, which is why its
    // mode decides and not that of the file.
    int result = as_ordinary_user([&] {
        chmod(home.c_str(), 0500);
        int write_error = dos_write_file("C:\\AT.NRT", "new");
        int delete_error = dos_delete("C:\\AT.NRT");
        return write_error == 70 && delete_error == 70 ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
    chmod(home.c_str(), 0700);
    EXPECT_EQ(get(home + "/AT.NRT"), "old");
    EXPECT_EQ(listing(home), std::vector<std::string>{"AT.NRT"});
}

// Drive C: on a 64 KB file system.
int write_on_full_file_system(const std::string& mount_point) {
    // Every check returns its own number, 1 to 5, and 0 means that all passed, so a single int
    // tells the caller which step failed.
    setenv("GEDAN_HOME", mount_point.c_str(), 1);
    dos_init();
    const std::string old_bytes = "old card file\r\n";
    if (dos_write_file("C:\\AT.NRT", old_bytes) != 0) return 1;
    // 200000 bytes cannot fit into 64 KB, so this error comes from the file system itself and not
    // from an injected fault. The old file must still be readable afterwards.
    if (dos_write_file("C:\\AT.NRT", std::string(200000, 'x')) != 61) return 2;
    std::string now;
    if (dos_read_file("C:\\AT.NRT", now) != 0 || now != old_bytes) return 3;
    if (dos_glob("C:\\*.*").size() != 1 || find_first("C:\\.gedan-*") != 0) return 4;  // no temporary left
    if (dos_write_file("C:\\AT.NRT", "fits") != 0) return 5;                           // the space came back
    return 0;
}

TEST_F(DosTest, WriteOnAFullFileSystemKeepsTheOldFile) {
    std::string mount_point = root + "/small";
    mkdir(mount_point.c_str(), 0700);
    int result = on_small_file_system(mount_point, "64k", [&] { return write_on_full_file_system(mount_point); });
    // A machine that does not allow the mount skips the test, so that a missing permission is not
    // reported as a failed step.
    if (result == kNoSmallFileSystem) GTEST_SKIP() << "no mount namespace here to make a small file system in";
    EXPECT_EQ(result, 0) << "step that failed";
}

// The kernel itself refuses the write half way (a file size limit), in a child
// so that the limit does not reach the rest of the tests.
TEST_F(DosTest, WriteStoppedByTheKernelKeepsTheOldFile) {
    put(home + "/AT.NRT", "old contents");
    // The old file's 12 bytes are well below the limit, but the new content crosses it at 4096.
    // Linux then fails the write with EFBIG, and the caller is to see the same 61 as for a full
    // disk.
    EXPECT_EQ(with_file_size_limit(4096, [] { return dos_write_file("C:\\AT.NRT", std::string(100000, 'x')); }), 61);
    EXPECT_EQ(get(home + "/AT.NRT"), "old contents");
    EXPECT_EQ(listing(home), std::vector<std::string>{"AT.NRT"});
}

TEST_F(DosTest, RecordFileReadsWritesAndSyncs) {
    RecordFile f;
    ASSERT_EQ(record_open("C:\\gedanken.tel", f), 0);
    EXPECT_TRUE(exists(home + "/gedanken.tel"));
    ASSERT_EQ(record_write(f, 0, "AAAA", 4), 0);
    // Opening created the file empty. Writing at offset 8 leaves bytes 4 to 7 unwritten and makes
    // the length 8 + 4 = 12.
    ASSERT_EQ(record_write(f, 8, "CCCC", 4), 0);
    int64_t len = 0;
    ASSERT_EQ(record_length(f, len), 0);
    EXPECT_EQ(len, 12);

    char buf[4];
    ASSERT_EQ(record_read(f, 8, buf, 4), 0);
    EXPECT_EQ(std::string(buf, 4), "CCCC");
    ASSERT_EQ(record_read(f, 4, buf, 4), 0);
    EXPECT_EQ(std::string(buf, 4), std::string(4, '\0'));  // the hole reads as zeros
    // Only bytes 10 and 11 exist, so the rest of the buffer is filled with zeros and the read
    // still succeeds. A read that starts at the end, offset 12, gives 62 instead.
    ASSERT_EQ(record_read(f, 10, buf, 4), 0);
    EXPECT_EQ(std::string(buf, 4), std::string("CC\0\0", 4));
    EXPECT_EQ(record_read(f, 12, buf, 4), 62);

    dos_inject_write_fault(EIO);
    EXPECT_EQ(record_write(f, 0, "BBBB", 4), 57);
    ASSERT_EQ(record_read(f, 0, buf, 4), 0);
    EXPECT_EQ(std::string(buf, 4), "AAAA");
    record_close(f);
    // Closing resets the descriptor to -1, so a later read is refused with 75 and cannot reach
    // another file that has since been given the same number.
    EXPECT_EQ(f.fd, -1);
    EXPECT_EQ(record_read(f, 0, buf, 4), 75);
    EXPECT_EQ(record_open("Q:\\gedanken.tel", f), 71);
}

// The card sort's case: the view holds the card file open while a complete
// sorted file replaces it. A failure leaves the old file and its open
// handle as they were; after a replacement the handle reads the old
// records until the file is opened again.
TEST_F(DosTest, ReplacingARecordFileThatIsHeldOpen) {
    put(home + "/gedanken.tel", "BBBBAAAA");
    RecordFileHolder cards;
    ASSERT_EQ(record_open("C:\\gedanken.tel", cards.file), 0);
    char buf[4];

    dos_inject_write_fault(ENOSPC);
    EXPECT_EQ(dos_replace_file("C:\\GEDANKEN.TEL", "AAAABBBB"), dos_error::disk_full);
    EXPECT_EQ(get(home + "/gedanken.tel"), "BBBBAAAA");
    EXPECT_EQ(listing(home), std::vector<std::string>{"gedanken.tel"}) << "no temporary file stays";
    ASSERT_EQ(record_read(cards.file, 0, buf, 4), 0);
    EXPECT_EQ(std::string(buf, 4), "BBBB");

    EXPECT_EQ(dos_replace_file("C:\\GEDANKEN.TEL", "AAAABBBB"), 0);
    EXPECT_EQ(listing(home), std::vector<std::string>{"gedanken.tel"}) << "replaced under its own name";
    EXPECT_EQ(get(home + "/gedanken.tel"), "AAAABBBB");
    // The replacement gives the name to a new file, while the descriptor stays with the old one.
    // Only opening by name again, as below, reaches the sorted records.
    ASSERT_EQ(record_read(cards.file, 0, buf, 4), 0);
    EXPECT_EQ(std::string(buf, 4), "BBBB") << "the open handle still reads the old file";
    ASSERT_EQ(record_open("C:\\gedanken.tel", cards.file), 0);
    ASSERT_EQ(record_read(cards.file, 0, buf, 4), 0);
    EXPECT_EQ(std::string(buf, 4), "AAAA");

    EXPECT_EQ(dos_replace_file("C:\\NOWHERE\\gedanken.tel", "x"), dos_error::path_not_found);
}

// The holder closes its file on every way out of its scope.
TEST_F(DosTest, RecordFileHolderClosesOnLeavingItsScope) {
    int fd = -1;
    {
        RecordFileHolder cards;
        ASSERT_EQ(record_open("C:\\gedanken.tel", cards.file), 0);
        // Copied out because the holder is gone when the number is tested. F_GETFD only asks about
        // the descriptor, and nothing may be opened in between, since the system could give out
        // the same number again.
        fd = cards.file.fd;
        EXPECT_NE(fcntl(fd, F_GETFD), -1);
    }
    EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "the descriptor is still open";
    EXPECT_EQ(errno, EBADF);
}

TEST(DosErrors, ErrnoMapsToDosNumbers) {
    struct Case {
        int err;
        int dos;
    };
    // Several errno values share one DOS number. The last row keeps 0 as success.
    const std::vector<Case> cases = {
        {ENOENT, 53},  {ENOSPC, 61},       {EDQUOT, 61}, {EACCES, 70},    {EPERM, 70},   {EROFS, 70},
        {ENOTDIR, 76}, {ENAMETOOLONG, 64}, {EINVAL, 64}, {EIO, 57},       {ENXIO, 68},   {ENODEV, 68},
        {EBUSY, 75},   {ETXTBSY, 75},      {EISDIR, 75}, {ENOMEDIUM, 71}, {EUCLEAN, 72}, {0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_error_from_errno(c.err), c.dos) << c.err;
    EXPECT_NE(dos_error_from_errno(EMLINK), 0);  // anything else is still a failure
}

}  // namespace

// Both ways of exchanging two names: the file system's own, and the third
// name of a temporary's form where there is none. No other name is left.
TEST_F(DosTest, ExchangedFilesSwapTheirBytesAndLeaveNoThirdName) {
    for (bool third_name : {false, true}) {
        SCOPED_TRACE(third_name);
        put(home + "/GEDANKEN.TEL", "neu");
        put(home + "/GEDANKEN.BAK", "alt");
        exchange_files_without_renameat2(third_name);
        // The result is kept and checked only after the switch is back, so the forced way does not
        // outlast the call it is meant for.
        const int e = dos_exchange_files("C:\\GEDANKEN.TEL", "C:\\GEDANKEN.BAK");
        exchange_files_without_renameat2(false);
        EXPECT_EQ(e, 0);
        EXPECT_EQ(get(home + "/GEDANKEN.TEL"), "alt");
        EXPECT_EQ(get(home + "/GEDANKEN.BAK"), "neu");
        EXPECT_EQ(listing(home), (std::vector<std::string>{"GEDANKEN.BAK", "GEDANKEN.TEL"}));
    }
    // The third-name way takes several renames, so a missing partner can stop it part way. The
    // first file must then be back under its own name, still with the "alt" it received in the
    // loop's last round.
    exchange_files_without_renameat2(true);
    EXPECT_NE(dos_exchange_files("C:\\GEDANKEN.TEL", "C:\\FEHLT.BAK"), 0);
    exchange_files_without_renameat2(false);
    EXPECT_EQ(get(home + "/GEDANKEN.TEL"), "alt");
    EXPECT_EQ(listing(home), (std::vector<std::string>{"GEDANKEN.BAK", "GEDANKEN.TEL"}));
}
