// Printer faults from a printer device: paper out, I/O errors and time-outs
// stop the job at once, show the error box and leave the caller free to go on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/lp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/printer.h"
#include "platform/files/end_signals.h"
#include "platform/terminal/keys.h"
#include "print_fixture.h"

namespace {

constexpr int kHealthy = LP_PSELECD | LP_PERRORP;

// A printer device that takes bytes until the fault sets in at byte fault_at.
struct FakeDevice {
    enum Fault { none, write_errno, status_bits, never_takes } fault = none;
    int fault_at = 0;     // 1-based byte at which the fault begins
    int fault_value = 0;  // errno or status bits
    int attempts = 0;     // bytes offered so far, retries included
    int status = kHealthy;
    std::string taken;       // bytes the printer accepted
    std::string notice_row;  // screen row 9 when the first byte arrived
};
FakeDevice fake;

int fake_write(int, uint8_t b) {
    if (fake.attempts++ == 0) fake.notice_row = headless_row(9);
    bool faulty = fake.fault != FakeDevice::none && int(fake.taken.size()) + 1 >= fake.fault_at;
    if (faulty && fake.fault == FakeDevice::write_errno) return fake.fault_value;
    if (faulty && fake.fault == FakeDevice::never_takes) return EAGAIN;
    if (faulty && fake.fault == FakeDevice::status_bits) fake.status = fake.fault_value;
    fake.taken += char(b);
    return 0;
}

int fake_status(int, int& status) {
    status = fake.status;
    return 0;
}

const std::vector<std::string> kMemo = {"22.12.2026", "Abc", "Defgh"};

void print_memo_block() { print_lines(kMemo, true, 1, 2, 0, 0, 2, 0, 0, "", "", "Memo", 2); }

struct FaultCase {
    const char* what;
    FakeDevice::Fault fault;
    int value;
    int fault_at;
    int16_t error;
    const char* message;
    size_t taken;  // bytes the printer has when the job stops
};

}  // namespace

class PrinterDevice : public PrintFixture {
protected:
    std::string healthy_stream;

    void SetUp() override {
        PrintFixture::SetUp();
        // The bytes of a whole memo block, for comparing prefixes.
        print_memo_block();
        healthy_stream = printed();
        std::string device = (dir / "lp0").string();
        { std::ofstream touch(device); }
        use_printer("device:" + device);
        fake = FakeDevice{};
        printer_set_device_calls({fake_write, fake_status});
        print_state = {};
    }
};

TEST_F(PrinterDevice, FaultsStopTheJobAndShowTheBox) {
    const std::vector<FaultCase> cases = {
        {"paper out in the status", FakeDevice::status_bits, kHealthy | LP_POUTPA, 20, 27,
         "Ihr Drucker ist nicht bereit!", 20},
        {"paper out from the write", FakeDevice::write_errno, ENOSPC, 20, 27, "Ihr Drucker ist nicht bereit!", 19},
        {"I/O error from the write", FakeDevice::write_errno, EIO, 5, 57, "Fehler bei Peripheriegerät!", 4},
        {"printer off line", FakeDevice::status_bits, LP_PERRORP, 30, 57, "Fehler bei Peripheriegerät!", 30},
        {"printer error bit", FakeDevice::status_bits, LP_PSELECD, 1, 57, "Fehler bei Peripheriegerät!", 1},
        {"paper out wins over the error bit", FakeDevice::status_bits, LP_POUTPA, 8, 27,
         "Ihr Drucker ist nicht bereit!", 8},
        {"printer takes nothing more", FakeDevice::never_takes, 0, 12, 24, "Keine Quittung für Datensendung!", 11},
    };
    printer_set_timeout(0.05);
    for (const FaultCase& c : cases) {
        fake = FakeDevice{};
        fake.fault = c.fault;
        fake.fault_value = c.value;
        fake.fault_at = c.fault_at;
        print_state = {};
        headless_push_key(keys::enter);  // closes the error box
        print_memo_block();
        EXPECT_EQ(errors.last_error_code, c.error) << c.what;
        EXPECT_EQ(errors.error_message, cp437::from_utf8(c.message)) << c.what;
        EXPECT_EQ(fake.taken, healthy_stream.substr(0, c.taken)) << c.what << ": nothing after the fault";
        EXPECT_EQ(headless_pending(), 0u) << c.what << ": the box waited for a key";
        EXPECT_EQ(window_depth(), 0) << c.what << ": box and notice closed";
        EXPECT_EQ(printer_job_depth(), 0) << c.what;
    }
}

TEST_F(PrinterDevice, NoticeShowsWhilePrintingAndTheCallerCanGoOn) {
    fake.fault = FakeDevice::write_errno;
    fake.fault_value = EIO;
    fake.fault_at = 15;
    headless_push_key(keys::enter);
    print_memo_block();
    ASSERT_EQ(errors.last_error_code, 57);
    EXPECT_EQ(fake.notice_row.find(" OK, es wird gedruckt! "), 29u) << fake.notice_row;
    // Lines sent before the fault still count on the sheet.
    EXPECT_EQ(print_state.sheet_line, 1);

    fake = FakeDevice{};
    print_state = {};
    print_memo_block();
    EXPECT_EQ(errors.last_error_code, 0);
    EXPECT_EQ(fake.taken, healthy_stream);
}

TEST_F(PrinterDevice, FeedFailureIsRecordedWithoutABox) {
    fake.fault = FakeDevice::write_errno;
    fake.fault_value = EIO;
    fake.fault_at = 3;
    feed_lines(5);  // an error box would wait for a key the script does not have
    EXPECT_EQ(errors.last_error_code, 57);
    EXPECT_EQ(fake.taken, "\r\n");
    EXPECT_EQ(print_state.sheet_line, 1);
}

TEST_F(PrintFixture, PrinterThatCannotBeOpenedIsNotReady) {
    for (const std::string& destination :
         {"device:" + (dir / "missing" / "lp0").string(), std::string("nonsense"),
          "file:" + (dir / "missing" / "out").string(), std::string("cups:gedan-no-such-queue"),
          std::string("cups-raw:gedan-no-such-queue")}) {
        use_printer(destination);
        headless_push_key(keys::enter);
        print_lines({"", "x"}, false, 1, 1, 0, 0, 0, 0, 0, "", "", "", 0);
        EXPECT_EQ(errors.last_error_code, 27) << destination;
        EXPECT_EQ(headless_pending(), 0u) << destination;
        EXPECT_EQ(window_depth(), 0) << destination;
    }
}

TEST_F(PrintFixture, DeviceWithoutStatusTakesTheBytes) {
    // A device node that knows no printer status (here a plain file) is taken as ready.
    std::string device = (dir / "lp1").string();
    { std::ofstream touch(device); }
    use_printer("device:" + device);
    print_lines({"", "ab"}, false, 1, 1, 0, 0, 1, 0, 0, "27", "", "", 0);
    EXPECT_EQ(errors.last_error_code, 0);
    std::ifstream in(device, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "\x1b ab\r\n");
}

TEST_F(PrinterDevice, TimeoutFromTheEnvironment) {
    setenv("GEDAN_PRINTER_TIMEOUT", "0.05", 1);
    fake.fault = FakeDevice::never_takes;
    fake.fault_at = 1;
    headless_push_key(keys::enter);
    print_memo_block();
    unsetenv("GEDAN_PRINTER_TIMEOUT");
    EXPECT_EQ(errors.last_error_code, 24);
    EXPECT_EQ(fake.taken, "");
}

// --- a named pipe as the printer file ------------------------------------------

class PrinterFifo : public PrintFixture {
protected:
    std::string fifo;
    void SetUp() override {
        PrintFixture::SetUp();
        fifo = (dir / "drucker").string();
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        use_printer("file:" + fifo);
    }
    void TearDown() override {
        end_signal_forget();
        PrintFixture::TearDown();
    }
    static double seconds_since(std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    }
};

// Nobody reads: not ready once the printer's time-out has passed, never a hang.
TEST_F(PrinterFifo, WithoutAReaderItIsNotReadyAfterTheTimeout) {
    printer_set_timeout(0.2);
    EXPECT_EQ(printer_begin_job(0), 27);
    EXPECT_EQ(printer_job_depth(), 0);
}

TEST_F(PrinterFifo, AReaderThatComesWithinTheTimeoutGetsTheBytes) {
    printer_set_timeout(20);
    std::string received;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ifstream in(fifo, std::ios::binary);
        received.assign(std::istreambuf_iterator<char>(in), {});
    });
    ASSERT_EQ(printer_begin_job(0), 0);
    for (char c : std::string("Seite\r\n")) EXPECT_EQ(printer_put(uint8_t(c)), 0);
    EXPECT_EQ(printer_end_job(false), 0);
    reader.join();
    EXPECT_EQ(received, "Seite\r\n");
}

// A reader that takes nothing: the write waits the time-out, then no answer (24).
TEST_F(PrinterFifo, AReaderThatTakesNothingIsNoAnswer) {
    printer_set_timeout(0.2);
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(printer_begin_job(0), 0);
    int err = 0;
    for (int i = 0; i < 200000 && err == 0; ++i) err = printer_put('x');
    if (err == 0) err = printer_end_job(false);
    else printer_end_job(true);
    close(reader);
    EXPECT_EQ(err, 24);
}

// A hang-up or SIGTERM while the printer is awaited ends the wait at once, so
// that the program can end in order long before the time-out.
TEST_F(PrinterFifo, AnEndingSignalEndsTheWait) {
    printer_set_timeout(60);
    auto start = std::chrono::steady_clock::now();
    std::thread signal_comes([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        end_signal_note(SIGTERM);
    });
    EXPECT_NE(printer_begin_job(0), 0);
    signal_comes.join();
    EXPECT_LT(seconds_since(start), 30.0);

    end_signal_forget();
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_EQ(printer_begin_job(0), 0);
    start = std::chrono::steady_clock::now();
    std::thread again([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        end_signal_note(SIGHUP);
    });
    int err = 0;
    for (int i = 0; i < 200000 && err == 0; ++i) err = printer_put('x');
    if (err == 0) err = printer_end_job(false);
    else printer_end_job(true);
    again.join();
    close(reader);
    EXPECT_NE(err, 0);
    EXPECT_LT(seconds_since(start), 30.0);
}
