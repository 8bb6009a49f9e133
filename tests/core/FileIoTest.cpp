#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#if !defined(_WIN32)
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "FileIo.h"
#include "TempDir.h"
#include "platform/NativeFile.h"

using namespace quorvel;
using Names = std::vector<std::string>;

namespace {
std::vector<std::string> entries(const ByteList& list) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.size(); ++i)
        out.emplace_back(list[i]);
    return out;
}

#if !defined(_WIN32)
// Sends a signal to the thread that made it every millisecond while it
// lives. The signal is caught by a handler installed without SA_RESTART, so
// that each system call the thread waits in fails with EINTR.
class Interrupter {
public:
    Interrupter() : m_target(::pthread_self()) {
        struct sigaction caught {};
        caught.sa_handler = [](int) {};
        ::sigemptyset(&caught.sa_mask);
        ::sigaction(SIGUSR1, &caught, &m_old);
        m_thread = std::thread([this] {
            while (!m_stop) {
                ::pthread_kill(m_target, SIGUSR1);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~Interrupter() {
        m_stop = true;
        m_thread.join();
        ::sigaction(SIGUSR1, &m_old, nullptr);
    }

private:
    const pthread_t m_target;
    struct sigaction m_old {};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
#endif

// Where writes go nowhere, and are never replaced.
#if defined(_WIN32)
constexpr const char* kNullDevice = "NUL";
#else
constexpr const char* kNullDevice = "/dev/null";
#endif
} // namespace

TEST(LoadLines, ReadsBytesUnchanged) {
    TempDir dir;
    const std::string bytes = "\xef\xbb\xbf a@b.com\t\r\n\r\nA@B.COM\rx\xc4\xe3\n\xff";
    TempDir::write(dir.path("in.txt"), bytes);
    ByteList list;
    std::string error;
    ASSERT_TRUE(LoadLines(dir.path("in.txt"), list, &error)) << error;
    EXPECT_EQ(entries(list), (std::vector<std::string>{"\xef\xbb\xbf a@b.com\t", "", "A@B.COM",
                                                       "x\xc4\xe3", "\xff"}));
}

TEST(LoadLines, LinesSpanningReadChunks) {
    TempDir dir;
    std::string bytes;
    std::vector<std::string> expected;
    for (int i = 0; bytes.size() < 3 * kReadChunk; ++i) {
        expected.push_back(std::string(static_cast<std::size_t>(i % 997), 'a' + i % 26));
        bytes += expected.back() + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    }
    TempDir::write(dir.path("big.txt"), bytes);
    ByteList list;
    std::string error;
    ASSERT_TRUE(LoadLines(dir.path("big.txt"), list, &error)) << error;
    EXPECT_EQ(entries(list), expected);
}

TEST(LoadLines, UnopenableFileLeavesTheListAlone) {
    TempDir dir;
    ByteList list;
    list.append("kept");
    struct Case {
        std::string path;
    } cases[] = {{dir.path("missing.txt")}, {dir.root()}, {""}};
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(LoadLines(c.path, list, &error));
        EXPECT_EQ(error, "Cannot open file " + c.path);
        EXPECT_EQ(entries(list), std::vector<std::string>{"kept"});
    }
}

// File names are UTF-8 on every system: on Windows they reach the system as
// UTF-16, so that names outside the ANSI code page work too, and messages
// give them as they were given.
TEST(FileIo, ChineseFileNames) {
    TempDir dir;
    const std::string path = dir.path("名单 二〇二四.txt");
    ByteList list;
    list.append("a@b.com");
    list.append("\xc4\xe3");
    std::string error;
    ASSERT_TRUE(SaveLines(path, list, &error)) << error;
    ASSERT_TRUE(SaveLines(path, list, &error)) << error; // replaces the file
    EXPECT_EQ(dir.names(), Names{"名单 二〇二四.txt"});
    ByteList back;
    ASSERT_TRUE(LoadLines(path, back, &error)) << error;
    EXPECT_EQ(entries(back), entries(list));

    EXPECT_FALSE(LoadLines(dir.path("没有.txt"), back, &error));
    EXPECT_EQ(error, "Cannot open file " + dir.path("没有.txt"));
    EXPECT_FALSE(SaveLines(dir.path("没有/符合.txt"), list, &error));
    EXPECT_EQ(error, "Cannot open file " + dir.path("没有/符合.txt"));
}

#if !defined(_WIN32)
TEST(LoadLines, FileWithoutReadPermission) {
    TempDir dir;
    const std::string path = dir.path("secret.txt");
    TempDir::write(path, "a\n");
    ::chmod(path.c_str(), 0);
    // Root reads anything: look at the file as nobody instead.
    const bool dropped = ::geteuid() == 0 && ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    const bool visible = ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0;
    ByteList list;
    std::string error;
    const bool loaded = LoadLines(path, list, &error);
    if (dropped && (::seteuid(0) != 0 || ::setegid(0) != 0))
        std::abort();
    if (!visible)
        GTEST_SKIP() << "permission bits are ignored here and no other user could be taken";
    EXPECT_FALSE(loaded);
    EXPECT_EQ(error, "Cannot open file " + path);
}
#endif

// Another program cutting the file short while it is read must not pass for
// a shorter file: the lines after the cut would be lost without a word.
TEST(FileReader, AFileCutShortWhileReadIsAnError) {
    TempDir dir;
    const std::string path = dir.path("in.txt");
    TempDir::write(path, std::string(3 * kReadChunk, 'a'));
    FileReader file;
    std::string error;
    ASSERT_TRUE(file.open(path, &error)) << error;
    std::string buffer(kReadChunk, '\0');
    ASSERT_EQ(file.read(buffer.data(), buffer.size(), &error),
              static_cast<std::int64_t>(kReadChunk));
    std::filesystem::resize_file(path, 2 * kReadChunk);
    ASSERT_EQ(file.read(buffer.data(), buffer.size(), &error),
              static_cast<std::int64_t>(kReadChunk));
    EXPECT_EQ(file.read(buffer.data(), buffer.size(), &error), -1);
    EXPECT_EQ(error, "Cannot read file " + path + ": it was cut short while being read");
    file.close();

#if !defined(_WIN32)
    // Through standard input the size at the start is unknown: its end is its end.
    TempDir::write(path, "a@b.com\n");
    const int saved = ::dup(STDIN_FILENO);
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::lseek(fd, 2, SEEK_SET);
    ::dup2(fd, STDIN_FILENO);
    FileReader in;
    ASSERT_TRUE(in.open("-", &error));
    EXPECT_EQ(in.read(buffer.data(), buffer.size(), &error), 6);
    EXPECT_EQ(in.read(buffer.data(), buffer.size(), &error), 0);
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    ::close(fd);
#endif
}

TEST(SaveLines, EachEntryThenLineFeed) {
    TempDir dir;
    ByteList list;
    for (auto e : {"a@b.com", "", "\xc4\xe3@x", "tail\r"})
        list.append(e);
    std::string error;
    ASSERT_TRUE(SaveLines(dir.path("out.txt"), list, &error)) << error;
    EXPECT_EQ(TempDir::read(dir.path("out.txt")), "a@b.com\n\n\xc4\xe3@x\ntail\r\n");
    EXPECT_EQ(dir.names(), Names{"out.txt"});

    ASSERT_TRUE(SaveLines(dir.path("empty.txt"), ByteList{}, &error)) << error;
    EXPECT_EQ(TempDir::read(dir.path("empty.txt")), "");
}

#if !defined(_WIN32)
TEST(SaveLines, ReplacesAnExistingFileKeepingItsMode) {
    TempDir dir;
    const std::string path = dir.path("out.txt");
    TempDir::write(path, "old contents\n");
    ::chmod(path.c_str(), 0640);
    ByteList list;
    list.append("new");
    std::string error;
    ASSERT_TRUE(SaveLines(path, list, &error)) << error;
    EXPECT_EQ(TempDir::read(path), "new\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.names(), Names{"out.txt"});
}

TEST(SaveLines, ThroughASymbolicLinkReplacesItsTarget) {
    TempDir dir;
    TempDir::write(dir.path("real.txt"), "old\n");
    ASSERT_EQ(::symlink("real.txt", dir.path("link.txt").c_str()), 0);
    ByteList list;
    list.append("new");
    std::string error;
    ASSERT_TRUE(SaveLines(dir.path("link.txt"), list, &error)) << error;
    EXPECT_EQ(TempDir::read(dir.path("real.txt")), "new\n");
    struct stat st {};
    ASSERT_EQ(::lstat(dir.path("link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}
#endif

TEST(AtomicFileWriter, FailureOrDiscardLeavesNothingBehind) {
    TempDir dir;
    const std::string path = dir.path("out.txt");
    TempDir::write(path, "precious\n");
    for (bool started : {false, true}) {
        {
            AtomicFileWriter w;
            std::string error;
            ASSERT_TRUE(w.open(path, &error));
            ASSERT_TRUE(w.writeLine("half", &error));
            // Its bytes handed to the temporary file and on their way to the disk.
            if (started) {
                ASSERT_TRUE(w.startCommit(&error)) << error;
            }
            // Destroyed without commit, as when a run fails part-way.
        }
        EXPECT_EQ(TempDir::read(path), "precious\n") << started;
        EXPECT_EQ(dir.names(), Names{"out.txt"}) << started;
    }

    std::string error;
    ByteList list;
    list.append("x");
    EXPECT_FALSE(SaveLines(dir.path("no/such/folder.txt"), list, &error));
    EXPECT_EQ(error, "Cannot open file " + dir.path("no/such/folder.txt"));
    EXPECT_FALSE(SaveLines(dir.root(), list, &error));
    EXPECT_EQ(error, "Cannot open file " + dir.root());
    EXPECT_EQ(dir.names(), Names{"out.txt"});
}

// Past a few megabytes the file is put on the disk while it is written, from
// a thread of its own; committing or dropping it must still be exact.
TEST(AtomicFileWriter, ALargeFileSyncedAsItGrowsIsCommittedOrDroppedWhole) {
    TempDir dir;
    const std::string path = dir.path("out.txt");
    std::string expected;
    for (int i = 0; expected.size() < (20u << 20); ++i)
        expected += "line" + std::to_string(i) + "@example.com\n";
    for (bool commit : {false, true}) {
        TempDir::write(path, "precious\n");
        AtomicFileWriter w;
        std::string error;
        ASSERT_TRUE(w.open(path, &error));
        for (std::size_t at = 0; at < expected.size(); at += 100000)
            ASSERT_TRUE(w.write(std::string_view(expected).substr(at, 100000), &error)) << error;
        if (commit) {
            ASSERT_TRUE(w.startCommit(&error)) << error;
            ASSERT_TRUE(w.commit(&error)) << error;
            EXPECT_TRUE(TempDir::read(path) == expected);
        } else {
            w.discard();
            EXPECT_EQ(TempDir::read(path), "precious\n");
        }
        EXPECT_EQ(dir.names(), Names{"out.txt"}) << commit;
    }
}

#if defined(__linux__)
// Written without a name until committed, so that a run that never gets to
// commit, even one killed outright, leaves nothing beside its outputs; a
// replaced file is the old one until the new one takes its place.
TEST(AtomicFileWriter, HasNoNameUntilCommitted) {
    for (bool replaces : {false, true}) {
        TempDir dir;
        const std::string path = dir.path("out.txt");
        if (replaces)
            TempDir::write(path, "old\n");
        AtomicFileWriter w;
        std::string error;
        ASSERT_TRUE(w.open(path, &error)) << error;
        if (!w.tempPath().empty()) {
            GTEST_SKIP() << "this file system has no files without a name";
        }
        ASSERT_TRUE(w.writeLine("new", &error)) << error;
        ASSERT_TRUE(w.startCommit(&error)) << error;
        EXPECT_EQ(dir.names(), replaces ? Names{"out.txt"} : Names{}) << replaces;
        if (replaces) {
            EXPECT_EQ(TempDir::read(path), "old\n");
        }
        ASSERT_TRUE(w.commit(&error)) << error;
        EXPECT_EQ(TempDir::read(path), "new\n") << replaces;
        EXPECT_EQ(dir.names(), Names{"out.txt"}) << replaces;
    }
}
#endif

#if defined(_WIN32)
// A named temporary file goes with its last handle until it is kept, so
// that a process ended outright leaves none.
TEST(AtomicFileWriter, TemporaryFileGoesWithItsHandleUntilKept) {
    TempDir dir;
    const std::string path = dir.path("t.tmp");
    int fd = platform::createNew(path);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(platform::closeFile(fd), 0);
    EXPECT_EQ(dir.names(), Names{});
    fd = platform::createNew(path);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(platform::keepOnClose(fd), 0);
    EXPECT_EQ(platform::closeFile(fd), 0);
    EXPECT_EQ(dir.names(), Names{"t.tmp"});
}
#endif

#if !defined(_WIN32)
// A FIFO keeps open() waiting for the other end and read() or write() for
// the other end's pace: signals arrive meanwhile, and are no error.
TEST(FileReader, SignalsWhileWaitingAreNoError) {
    TempDir dir;
    const std::string fifo = dir.path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        // Without blocking: should the reader have given up, nothing waits.
        int fd = -1;
        for (int i = 0; i < 2000 && fd < 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (i >= 30) // first a while with the reader's open waiting
                fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        }
        if (fd < 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(30)); // the read waits
        EXPECT_EQ(::write(fd, "a@b.com\n", 8), 8);
        ::close(fd);
    });
    std::string error;
    FileReader file;
    char buffer[64];
    {
        Interrupter interrupter;
        EXPECT_TRUE(file.open(fifo, &error)) << error;
        EXPECT_EQ(file.read(buffer, sizeof buffer, &error), 8) << error;
    }
    writer.join();
    EXPECT_EQ(std::string(buffer, 8), "a@b.com\n");
}

TEST(AtomicFileWriter, SignalsWhileWaitingAreNoError) {
    TempDir dir;
    const std::string fifo = dir.path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30)); // the writer's open waits
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        char piece[1 << 16];
        // Slowly, so that the writes wait for room in the pipe.
        for (ssize_t n; (n = ::read(fd, piece, sizeof piece)) != 0;) {
            if (n > 0)
                received.append(piece, static_cast<std::size_t>(n));
            else if (errno != EINTR && errno != EAGAIN)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ::close(fd);
    });
    std::string bytes(1 << 20, 'a');
    for (std::size_t i = 0; i < bytes.size(); i += 4093)
        bytes[i] = '\n';
    std::string error;
    {
        Interrupter interrupter;
        AtomicFileWriter out;
        EXPECT_TRUE(out.open(fifo, &error) && out.write(bytes, &error) && out.commit(&error))
            << error;
    }
    reader.join();
    EXPECT_EQ(received, bytes);
}

#endif

TEST(AtomicFileWriter, DevicesAndFifosAreWrittenNotReplaced) {
    ByteList list;
    list.append("x");
    std::string error;
    ASSERT_TRUE(SaveLines(kNullDevice, list, &error)) << error;
#if !defined(_WIN32)
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    TempDir dir;
    const std::string fifo = dir.path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = TempDir::read(fifo); });
    ByteList two;
    two.append("a@b.com");
    two.append("c");
    EXPECT_TRUE(SaveLines(fifo, two, &error)) << error;
    reader.join();
    EXPECT_EQ(received, "a@b.com\nc\n");
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(dir.names(), Names{"pipe"});
#endif
}
