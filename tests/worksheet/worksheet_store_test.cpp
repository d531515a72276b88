// SPDX-License-Identifier: MIT
// The saved file against the machine around it: a lock left by another host, a lock that is
// kept fresh and one lost, a pipe where the file should be, a file read once, saving that works
// again after it failed, and ids that run out.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "faults/errors.hpp"
#include "worksheet/csv_io.hpp"
#include "worksheet/store.hpp"
#include "worksheet/validate.hpp"
#include "worksheet/worksheet.hpp"
#include "worksheet_test_support.hpp"

namespace nimbrel {
namespace {

using testing::AirAt;
using testing::Describe;
using testing::ReadAll;
using testing::WriteAll;

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// A lock file as QLockFile writes it: the process id, the program's name and the host, a line
// each; its age set by its modification time.
bool WriteLock(const QString& path, qint64 pid, const QString& host, qint64 ageSeconds) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray text = QByteArray::number(pid) + "\nnimbrel\n" + host.toUtf8() + '\n';
  return file.write(text) == text.size() && file.flush() &&
         file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds),
                          QFileDevice::FileModificationTime);
}

qint64 AgeSeconds(const QString& path) {
  return QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime());
}

// A state computed by mode 1, with its recipe.
WorksheetState Computed(std::uint64_t id, double t, double phi) {
  return WorksheetState{id, AirAt(t, phi), 101325, {}, ComputedOrigin{DryBulbRelHumidity, t, phi},
                        {}};
}

// A worksheet file of `count` states whose next id is `nextId`.
QByteArray FileOf(std::size_t count, std::uint64_t nextId) {
  WorksheetContents contents;
  contents.nextId = nextId;
  for (std::size_t i = 0; i < count; ++i) {
    contents.states.push_back(Computed(nextId - count + i, 10.0 + static_cast<double>(i % 20),
                                       0.3 + 0.01 * static_cast<double>(i % 50)));
  }
  return WorksheetFileBytes(contents);
}

// The bytes this process has read through read() and its kind so far (Linux's /proc/self/io).
qint64 BytesReadSoFar() {
  QFile io(QStringLiteral("/proc/self/io"));
  if (!io.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : io.readAll().split('\n')) {
    if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
  }
  return -1;
}

// Makes a pipe at `path` and, should a reader ever wait on it for longer than a few seconds,
// opens and closes its other end, so that a reader that blocks fails its checks rather than
// hanging the run.
class PipeWithWatchdog {
 public:
  explicit PipeWithWatchdog(const QString& path) : path_(QFile::encodeName(path)) {
    made_ = ::mkfifo(path_.constData(), 0600) == 0;
    watchdog_ = std::thread([this] {
      for (int waited = 0; waited < 5000 && !done_; waited += 20) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      while (!done_) {
        const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  ~PipeWithWatchdog() {
    done_ = true;
    watchdog_.join();
  }
  PipeWithWatchdog(const PipeWithWatchdog&) = delete;
  PipeWithWatchdog& operator=(const PipeWithWatchdog&) = delete;
  bool Made() const { return made_; }

 private:
  QByteArray path_;
  bool made_ = false;
  std::atomic<bool> done_{false};
  std::thread watchdog_;
};

}  // namespace

class WorksheetStoreTest : public QObject {
  Q_OBJECT

 private slots:
  void ALockOfAnotherHostIsShownAndCanBeTakenOver() {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("worksheet.txt");
    QVERIFY(WriteAll(path, FileOf(1, 2)));
    // Fresh: its owner on another machine may well be running.
    QVERIFY(WriteLock(path + ".lock", 4242, QStringLiteral("far-host"), 0));
    Worksheet w(dir.path());
    QCOMPARE(w.Count(), 1);
    QVERIFY(!w.Saving());
    QVERIFY(w.LockedByAnother());
    QCOMPARE(w.LockHost(), QStringLiteral("far-host"));
    QCOMPARE(w.LockProcess(), 4242);
    QCOMPARE(
        w.TakeStatusMessage(),
        QStringLiteral(
            "另一个正在运行的 Nimbrel（主机 far-host 上的进程 4242）正在使用状态列表文件 ") +
            Native(path) +
            QStringLiteral("。这里只读显示它，本次的更改不会保存。如果那个 Nimbrel 已经不在运行，"
                           "可以用“文件 → 接管文件…”接管它。"));
    QVERIFY(w.AddComputed(AirAt(30, 0.5), 101325));
    w.WaitUntilSaved();
    QCOMPARE(ReadAll(path), FileOf(1, 2));  // read-only: nothing written

    QVERIFY(w.TakeOverFile());
    QVERIFY(w.Saving());
    QVERIFY(!w.LockedByAnother());
    QCOMPARE(w.TakeStatusMessage(), QStringLiteral("已接管状态列表文件 ") + Native(path) +
                                        QStringLiteral("（原来的锁属于主机 far-host 上的进程 "
                                                       "4242）。此后的更改都保存在这个文件里。"));
    w.WaitUntilSaved();
    // The list as shown is in the file at once, and the lock is this process's.
    const QList<QByteArray> lock = ReadAll(path + ".lock").split('\n');
    QVERIFY(lock.size() >= 3);
    QCOMPARE(lock[0].toLongLong(), QCoreApplication::applicationPid());
    QCOMPARE(QString::fromUtf8(lock[2]), QSysInfo::machineHostName());
    const QString shown = Describe(w);
    QVERIFY(w.AddComputed(AirAt(31, 0.5), 101325));
    w.UndoStack().undo();
    w.WaitUntilSaved();
    QCOMPARE(Describe(w), shown);
    QCOMPARE(w.TakeStatusMessage(), QString());
  }

  void AnOldLockOfAnotherHostIsTakenOverAtOnce() {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("worksheet.txt");
    QVERIFY(WriteAll(path, FileOf(1, 2)));
    QVERIFY(WriteLock(path + ".lock", 4242, QStringLiteral("far-host"), kStaleLockMs / 1000 + 60));
    Worksheet w(dir.path());
    QVERIFY(w.Saving());
    QVERIFY(!w.LockedByAnother());
    QCOMPARE(w.TakeStatusMessage(),
             QStringLiteral("状态列表文件 ") + Native(path) +
                 QStringLiteral(" 的锁属于主机 far-host 上的进程 4242，但已很久没有更新，说明那个 "
                                "Nimbrel 已不在运行：已接管它，此后的更改都保存在这个文件里。"));
    QVERIFY(w.AddComputed(AirAt(30, 0.5), 101325));
    w.WaitUntilSaved();
    QVERIFY(ReadAll(path) != FileOf(1, 2));
  }

  void TheOwnerKeepsItsLockFreshAndStopsWhenItIsTaken() {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("worksheet.txt");
    const QString lockPath = path + ".lock";
    QStringList said;
    auto store = std::make_unique<WorksheetStore>(
        path, [&said](const QString& message) { said.append(message); });
    QVERIFY(store->Saving());
    QVERIFY(QFile::exists(lockPath));

    // Left untouched long enough, it would pass for one left behind; the owner touches it.
    QFile lock(lockPath);
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(lock.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                             QFileDevice::FileModificationTime));
    lock.close();
    QVERIFY(AgeSeconds(lockPath) > 3000);
    store->RefreshLock();
    QVERIFY(AgeSeconds(lockPath) < 60);
    QVERIFY(store->Saving());
    QCOMPARE(said, QStringList());

    // Another copy took it meanwhile (this one slept past the stale age): this one stops saving
    // and leaves the other's lock in place, even when it goes.
    QVERIFY(WriteLock(lockPath, 4243, QStringLiteral("other-host"), 0));
    store->RefreshLock();
    QVERIFY(!store->Saving());
    QCOMPARE(said, QStringList(QStringLiteral("状态列表文件 ") + Native(path) +
                               QStringLiteral(" 已被主机 other-host 上的进程 4243 接管。为了不覆盖"
                                              "它，本次此后的更改不会保存。")));
    WorksheetContents contents;
    contents.states.push_back(Computed(1, 20, 0.5));
    contents.nextId = 2;
    store->Save(contents);
    store->Flush();
    QVERIFY(!QFile::exists(path));
    store.reset();
    QVERIFY(ReadAll(lockPath).startsWith("4243\n"));
  }

  void APipeNamedLikeTheFileIsRefusedWithoutWaiting() {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("worksheet.txt");
    {
      PipeWithWatchdog pipe(path);
      QVERIFY(pipe.Made());
      QElapsedTimer clock;
      clock.start();
      Worksheet w(dir.path());
      QVERIFY2(clock.elapsed() < 2000, "the start waited on the pipe");
      QCOMPARE(w.Count(), 0);
      // Moved aside as any file that cannot be used, and the list saved anew.
      const QStringList aside =
          QDir(dir.path()).entryList({QStringLiteral("worksheet-unreadable-*")}, QDir::System);
      QCOMPARE(aside.size(), 1);
      QCOMPARE(w.TakeStatusMessage(),
               QStringLiteral("状态列表文件无法读取（不是普通文件，而是管道、设备或套接字）。"
                              "原文件已改名保留为 ") +
                   Native(QDir(dir.path()).filePath(aside.front())) +
                   QStringLiteral("，状态列表从空开始。"));
      QVERIFY(w.AddComputed(AirAt(30, 0.5), 101325));
      w.WaitUntilSaved();
      QVERIFY(QFileInfo(path).isFile());
    }
    {
      // A design file: refused, the document and the pipe as they were.
      const QString design = QDir(dir.path()).filePath("received.nimbrel");
      PipeWithWatchdog pipe(design);
      QVERIFY(pipe.Made());
      Worksheet w(dir.path());
      const QString before = Describe(w);
      QElapsedTimer clock;
      clock.start();
      w.OpenFile(design);
      QVERIFY2(clock.elapsed() < 2000, "opening waited on the pipe");
      QCOMPARE(
          w.TakeStatusMessage(),
          QStringLiteral("无法打开设计文件 ") + Native(design) +
              QStringLiteral("（不是普通文件，而是管道、设备或套接字）。当前的设计没有改变。"));
      QCOMPARE(Describe(w), before);
      QCOMPARE(QFileInfo(w.FilePath()), QFileInfo(path));
      struct stat info {};
      QCOMPARE(::stat(QFile::encodeName(design).constData(), &info), 0);
      QVERIFY(S_ISFIFO(info.st_mode));
    }
  }

  void ADesignFileIsReadOnce() {
    QTemporaryDir dir;
    const QString design = QDir(dir.path()).filePath("large.nimbrel");
    const QByteArray bytes = FileOf(20000, 20001);
    QVERIFY(WriteAll(design, bytes));
    Worksheet w(dir.path());
    const qint64 before = BytesReadSoFar();
    QVERIFY(before >= 0);
    w.OpenFile(design);
    const qint64 read = BytesReadSoFar() - before;
    QCOMPARE(w.Count(), 20000);
    QCOMPARE(w.TakeStatusMessage(), QString());
    qInfo("%lld bytes read to open a file of %lld", read, static_cast<long long>(bytes.size()));
    // Once, with room for the small reads around it; twice would be 2 × the file.
    QVERIFY2(
        read >= bytes.size() && read < bytes.size() + bytes.size() / 4,
        qPrintable(QStringLiteral("%1 bytes read for a file of %2").arg(read).arg(bytes.size())));
  }

  void SavingThatWorksAgainIsSaidAndClearsTheFailure() {
    // A folder whose place holds a plain file cannot be made, so nothing can be saved in it,
    // until the file is gone (as a full disk is until space is freed).
    QTemporaryDir dir;
    const QString blocker = QDir(dir.path()).filePath("plain-file");
    QVERIFY(WriteAll(blocker, "not a folder"));
    const QString folder = QDir(blocker).filePath("nimbrel");
    const QString path = QDir(folder).filePath("worksheet.txt");
    Worksheet w(folder);
    const QString notSaved = QStringLiteral("无法在 ") + Native(folder) +
                             QStringLiteral(
                                 " 保存状态列表。状态列表仍可使用，但只保存在内存中，"
                                 "关闭程序后会丢失。");
    const QString savedAgain =
        QStringLiteral("状态列表又能保存了：全部更改已保存到 ") + Native(path) + u'。';
    struct Step {
      const char* name;
      bool blocked;
      QString said;  // after the change is written, or its writing failed
    };
    const Step steps[] = {
        {"the first failure is said", true, notSaved},
        {"a second failure is not said again", true, QString()},
        {"the first writing that works is said", false, savedAgain},
        {"then nothing more", false, QString()},
        {"a new failure is said again", true, notSaved},
        {"and its end", false, savedAgain},
    };
    double t = 10;
    for (const Step& step : steps) {
      if (step.blocked) {
        if (QFileInfo(blocker).isDir()) QVERIFY(QDir(blocker).removeRecursively());
        QVERIFY(WriteAll(blocker, "not a folder"));
      } else if (QFileInfo(blocker).isFile()) {
        QVERIFY(QFile::remove(blocker));
      }
      QVERIFY(w.AddComputed(AirAt(t++, 0.5), 101325));
      w.WaitUntilSaved();
      QVERIFY2(w.LastSaveFailed() == step.blocked, step.name);
      QVERIFY2(w.TakeStatusMessage() == step.said, step.name);
      QCoreApplication::processEvents();  // the writer's news that has already been said
      QVERIFY2(w.TakeStatusMessage().isEmpty(), step.name);
    }
    Worksheet again(QString{});
    QVERIFY(WriteAll(QDir(dir.path()).filePath("copy.nimbrel"), ReadAll(path)));
    again.OpenFile(QDir(dir.path()).filePath("copy.nimbrel"));
    QCOMPARE(again.Count(), w.Count());
  }

  void AdditionsNeverPassTheLastId() {
    enum class Route { Computed, Chain, Import };
    struct Case {
      const char* name;
      std::uint64_t nextId;
      Route route;
      int count;
      bool added;
    };
    const Case cases[] = {
        {"the last id is given", kMaxWorksheetNextId - 1, Route::Computed, 1, true},
        {"past the last id is refused", kMaxWorksheetNextId, Route::Computed, 1, false},
        {"a chain that fits", kMaxWorksheetNextId - 2, Route::Chain, 2, true},
        {"a chain that would pass is refused whole", kMaxWorksheetNextId - 1, Route::Chain, 2,
         false},
        {"an import that would pass is refused whole", kMaxWorksheetNextId - 1, Route::Import, 2,
         false},
    };
    for (const Case& c : cases) {
      QTemporaryDir dir;
      const QString path = QDir(dir.path()).filePath("worksheet.txt");
      QVERIFY(WriteAll(path, FileOf(1, c.nextId)));
      QString shown;
      {
        Worksheet w(dir.path());
        QVERIFY2(w.TakeStatusMessage().isEmpty(), c.name);
        QString refusal;
        try {
          std::vector<Worksheet::NewState> chain;
          std::vector<WorksheetState> imported;
          for (int i = 0; i < c.count; ++i) {
            const double t = 25.0 + i;
            chain.push_back({AirAt(t, 0.5), 101325, ComputedOrigin{DryBulbRelHumidity, t, 0.5},
                             QStringLiteral("S")});
            imported.push_back(Computed(0, t, 0.5));
          }
          switch (c.route) {
            case Route::Computed:
              w.AddComputed(AirAt(30, 0.5), 101325);
              break;
            case Route::Chain:
              w.AddDerivedStates(chain);
              break;
            case Route::Import: {
              // Through the importer, as 导入… takes a file: the refusal is its message.
              CsvReading reading;
              reading.states = imported;
              QString said;
              const auto apply = [&] { said = ApplyCsvReading(w, std::move(reading)); };
              QVERIFY_THROWS_NO_EXCEPTION(apply());
              if (!c.added) refusal = said;
              break;
            }
          }
        } catch (const EImpossibleState& e) {
          refusal = QString::fromStdString(e.what());
        }
        QVERIFY2(w.Count() == (c.added ? 1 + c.count : 1), c.name);
        QVERIFY2(refusal == (c.added ? QString() : QString::fromUtf8(kWorksheetIdsUsedUpText)),
                 c.name);
        w.WaitUntilSaved();
        shown = Describe(w);
      }
      // Whatever was written opens again, whole.
      Worksheet again(dir.path());
      QVERIFY2(again.TakeStatusMessage().isEmpty(), c.name);
      QVERIFY2(Describe(again) == shown, c.name);
    }
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::WorksheetStoreTest)
#include "worksheet_store_test.moc"
