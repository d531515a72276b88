// SPDX-License-Identifier: MIT
// The worksheet's saved file: written after every change and read back bit for bit; a file that
// cannot be read (cut short, altered, from a newer version, not openable) is kept under a dated
// name with one status message, never half read and never deleted; a folder that cannot be
// written leaves the list working in memory with one message.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

#include "worksheet/worksheet.hpp"
#include "worksheet_test_support.hpp"

namespace nimbrel {
namespace {

using testing::AirAt;
using testing::Describe;
using testing::ReadAll;
using testing::WriteAll;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Describe without the ten values and the refusals: what a file records as the truth (ids,
// names, pressures, recipes, settings). The values are a cache that opening the file computes
// again from the recipes.
QString WithoutValues(QString described) {
  static const QRegularExpression values(QStringLiteral("\\| [^|\\n]*\\| "));
  static const QRegularExpression refusals(QStringLiteral(" \\| refused: [^\\n]*"));
  return described.replace(values, QStringLiteral("| ")).replace(refusals, QString());
}

// A worksheet with values that a careless writer or reader would change: both zeros, the
// smallest subnormal, the largest double, sums that are not their decimal text, infinite ε, and
// names with separators, quotes and placeholders.
void FillAwkward(Worksheet& w) {
  MoistAirState odd = AirAt(23, 0.6);
  odd.SatHumidityRatio = -0.0;
  odd.WetBulbTemp = 0.1 + 0.2;
  odd.VapourPressure = std::numeric_limits<double>::denorm_min();
  odd.SatVapourPressure = DBL_MAX;
  odd.DewPointTemp = -1.0 / 3.0;
  w.AddComputed(odd, 101325.00000000001);
  w.AddComputed(AirAt(-15, 0.45, 60000), 60000);
  w.AddComputed(AirAt(35, 0.4, 110000), 110000);
  w.Rename(0, QStringLiteral("室外 W, \"夏季\" \\ %1 "));
  w.AddDerived(
      AirAt(28.5, 0.55), 101325,
      MixedOrigin{w.States()[0].id, w.States()[2].id, MixBasis::VolumeFlow, 1200.5, 1.0 / 7.0},
      QStringLiteral("C"));
  w.AddDerived(AirAt(20, 0.7), 101325,
               EpsilonLineOrigin{w.States()[0].id, kInf, EpsilonTarget::SupplyTempDifference, 8},
               QStringLiteral("O"));
  w.AddDerived(AirAt(16, 0.9), 101325,
               EpsilonLineOrigin{w.States()[1].id, -kInf, EpsilonTarget::RelativeHumidity, 0.9},
               QString());
  w.SetSettings(WorksheetSettings{1.0 / 3.0, AirFlowUnit::KilogramsPerSecond, -0.0, 4, {}});
}

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(
      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// The one file moved aside in `folder`, or an empty string.
QString AsidePath(const QString& folder) {
  const QStringList names = QDir(folder).entryList({QStringLiteral("worksheet-unreadable-*")},
                                                   QDir::AllEntries | QDir::NoDotAndDotDot);
  return names.size() == 1 ? QDir(folder).filePath(names[0]) : QString();
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// Makes a folder immutable for its lifetime: nothing in it can be renamed, created or removed,
// by root either. Needs the right to set the flag (root's) and a file system that has it (ext4).
class ImmutableFolder {
 public:
  explicit ImmutableFolder(const QString& path)
      : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY)) {
    int flags = 0;
    if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      set_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    }
  }
  ~ImmutableFolder() { Release(); }
  ImmutableFolder(const ImmutableFolder&) = delete;
  ImmutableFolder& operator=(const ImmutableFolder&) = delete;
  bool IsSet() const { return set_; }
  void Release() {
    int flags = 0;
    if (set_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    set_ = false;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  bool set_ = false;
};

}  // namespace

class WorksheetFileTest : public QObject {
  Q_OBJECT

 private slots:
  void TheListReadsBackBitForBit() {
    QTemporaryDir dir;
    QString saved;
    {
      Worksheet w(dir.path());
      FillAwkward(w);
      w.Remove({5});  // the last id is then unused, and must stay so
      saved = Describe(w);
      QVERIFY(w.TakeStatusMessage().isEmpty());
    }
    // The file holds every number, name and recipe to the bit: read and written again, it is the
    // same bytes.
    const QByteArray bytes = ReadAll(QDir(dir.path()).filePath("worksheet.txt"));
    const WorksheetFileReading reading = ReadWorksheetFile(bytes);
    QCOMPARE(reading.problem, WorksheetFileProblem::None);
    QCOMPARE(WorksheetFileBytes(reading.contents), bytes);
    Worksheet restored(dir.path());
    QCOMPARE(WithoutValues(Describe(restored)), WithoutValues(saved));
    QVERIFY(restored.TakeStatusMessage().isEmpty());
    QCOMPARE(restored.UndoStack().count(), 0);
    restored.AddComputed(AirAt(10, 0.5), 101325);
    QCOMPARE(restored.States().back().id, std::uint64_t{7});  // ids 1 to 6 were given before
    // QSaveFile leaves no temporary file behind; the lock lives as long as the worksheet.
    QCOMPARE(Entries(dir.path()),
             (QStringList{QStringLiteral("worksheet.txt"), QStringLiteral("worksheet.txt.lock")}));
  }

  void ACutShortFileIsKeptAsideNeverHalfRead() {
    QTemporaryDir source;
    QString full;
    {
      Worksheet w(source.path());
      FillAwkward(w);
    }
    const QByteArray bytes = ReadAll(QDir(source.path()).filePath("worksheet.txt"));
    full = Describe(Worksheet(source.path()));  // the whole file, as it opens
    QVERIFY(bytes.size() > 500);
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
      const QByteArray head = bytes.left(cut);
      const QByteArray where = "cut at byte " + QByteArray::number(cut);
      QTemporaryDir dir;
      const QString path = QDir(dir.path()).filePath("worksheet.txt");
      QVERIFY(WriteAll(path, head));
      Worksheet w(dir.path());
      const QString message = w.TakeStatusMessage();
      if (w.Count() == 0 && !message.isEmpty()) {
        // Kept aside: the bytes as they were, under the name the message gives.
        const QString aside = AsidePath(dir.path());
        QVERIFY2(!aside.isEmpty(), where);
        QVERIFY2(!QFileInfo::exists(path), where);
        QVERIFY2(ReadAll(aside) == head, where);
        QVERIFY2(message == QStringLiteral("状态列表文件已损坏，无法读取。原文件已改名保留为 ") +
                                Native(aside) + QStringLiteral("，状态列表从空开始。"),
                 where + qPrintable(message));
      } else {
        // Read: then all of it, silently, and the file left as it was.
        QVERIFY2(Describe(w) == full, where);
        QVERIFY2(message.isEmpty(), where);
        QVERIFY2(ReadAll(path) == head, where);
      }
    }
  }

  void AnAlteredFileIsKeptAside() {
    QTemporaryDir source;
    {
      Worksheet w(source.path());
      FillAwkward(w);
    }
    const QByteArray bytes = ReadAll(QDir(source.path()).filePath("worksheet.txt"));
    struct Case {
      const char* name;
      std::function<QByteArray(QByteArray)> alter;
    };
    const Case cases[] = {
        {"one digit of a value changed",
         [](QByteArray b) {
           const qsizetype at = b.indexOf("\t101325\t");
           b[at + 3] = '4';
           return b;
         }},
        {"a state line repeated",
         [](QByteArray b) {
           const qsizetype start = b.indexOf("\nstate\t") + 1;
           const qsizetype end = b.indexOf('\n', start) + 1;
           return b.insert(start, b.mid(start, end - start));
         }},
        {"a state line dropped",
         [](QByteArray b) {
           const qsizetype start = b.indexOf("\nstate\t") + 1;
           return b.remove(start, b.indexOf('\n', start) + 1 - start);
         }},
        {"line ends turned into CR LF", [](QByteArray b) { return b.replace("\n", "\r\n"); }},
        {"another program's file", [](QByteArray) { return QByteArray("<html></html>\n"); }},
        {"a version that is no number",
         [](QByteArray b) { return b.replace("WORKSHEET\t3", "WORKSHEET\tx"); }},
    };
    for (const Case& c : cases) {
      QTemporaryDir dir;
      const QString path = QDir(dir.path()).filePath("worksheet.txt");
      const QByteArray altered = c.alter(bytes);
      QVERIFY2(altered != bytes, c.name);
      QVERIFY(WriteAll(path, altered));
      Worksheet w(dir.path());
      QVERIFY2(w.Count() == 0, c.name);
      const QString aside = AsidePath(dir.path());
      QVERIFY2(ReadAll(aside) == altered, c.name);
      QVERIFY2(w.TakeStatusMessage() ==
                   QStringLiteral("状态列表文件已损坏，无法读取。原文件已改名保留为 ") +
                       Native(aside) + QStringLiteral("，状态列表从空开始。"),
               c.name);
    }
  }

  void AFileFromANewerVersionIsNeverMovedNorOverwritten() {
    // One that this version cannot read: the list starts empty; one that only added to the
    // format: its states are shown. Neither file is moved, renamed or written, whatever is done.
    QByteArray readable;
    {
      QTemporaryDir source;
      {
        Worksheet w(source.path());
        w.AddComputed(AirAt(23, 0.6), 101325);
        w.AddComputed(AirAt(30, 0.4), 101325);
      }
      readable = ReadAll(QDir(source.path()).filePath("worksheet.txt"));
    }
    // The same lines under a newer version number, with the checksum made anew for them.
    readable.replace("NIMBREL-WORKSHEET\t3\n", "NIMBREL-WORKSHEET\t4\n");
    const qsizetype endAt = readable.lastIndexOf("end\t");
    readable = readable.left(endAt) + "end\t2\t" +
               QByteArray::number(Crc32(readable.left(endAt)), 16).rightJustified(8, '0') + "\n";
    struct Case {
      const char* name;
      QByteArray bytes;
      int count;
      QString message;
    };
    const Case cases[] = {
        {"unknown lines", "NIMBREL-WORKSHEET\t4\nsomething this version cannot know\n", 0,
         QStringLiteral(
             "状态列表文件由更新版本的 Nimbrel 写成（格式版本 4）：%1。本版本无法读取它，"
             "状态列表从空开始；为了不覆盖它，本次的更改不会保存。")},
        {"lines this version reads", readable, 2,
         QStringLiteral("状态列表文件由更新版本的 Nimbrel 写成（格式版本 4）：%1。这里只显示本版本"
                        "能读懂的内容；为了不覆盖它，本次的更改不会保存。")},
    };
    for (const Case& c : cases) {
      QTemporaryDir dir;
      const QString path = QDir(dir.path()).filePath("worksheet.txt");
      QVERIFY(WriteAll(path, c.bytes));
      {
        Worksheet w(dir.path());
        QVERIFY2(w.Count() == c.count, c.name);
        QVERIFY2(!w.Saving(), c.name);
        QVERIFY2(w.TakeStatusMessage() == c.message.arg(Native(path)), c.name);
        w.AddComputed(AirAt(10, 0.5), 101325);
        w.Clear();
        w.UndoStack().undo();
      }
      // The newer program finds its file as it left it, and nothing beside it.
      QVERIFY2(ReadAll(path) == c.bytes, c.name);
      QVERIFY2(Entries(dir.path()) == QStringList{QStringLiteral("worksheet.txt")}, c.name);
    }
  }

  void AFileThatCannotBeOpenedIsKeptAside() {
    // A folder where the file should be: opening it for reading fails for any user, root too.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("worksheet.txt");
    QVERIFY(QDir().mkpath(path));
    QVERIFY(WriteAll(QDir(path).filePath("inside"), "kept"));
    Worksheet w(dir.path());
    QCOMPARE(w.Count(), 0);
    const QString aside = AsidePath(dir.path());
    QVERIFY(QFileInfo(aside).isDir());
    QCOMPARE(ReadAll(QDir(aside).filePath("inside")), QByteArray("kept"));
    QCOMPARE(w.TakeStatusMessage(),
             QStringLiteral("状态列表文件无法打开读取。原文件已改名保留为 ") + Native(aside) +
                 QStringLiteral("，状态列表从空开始。"));
  }

  void AFileWithoutReadPermissionIsKeptAside() {
    if (::geteuid() == 0) {
      QSKIP(
          "running as root, which reads a file whatever its permissions; the folder case "
          "above covers a file that cannot be opened");
    }
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("worksheet.txt");
    QVERIFY(WriteAll(path, "NIMBREL-WORKSHEET\t1\n"));
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions{}));
    Worksheet w(dir.path());
    const QString aside = AsidePath(dir.path());
    QVERIFY(QFileInfo::exists(aside));
    QCOMPARE(w.TakeStatusMessage(),
             QStringLiteral("状态列表文件无法打开读取。原文件已改名保留为 ") + Native(aside) +
                 QStringLiteral("，状态列表从空开始。"));
  }

  void AFileThatCannotBeMovedAsideIsNeverOverwritten() {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("worksheet.txt");
    const QByteArray damaged = "NIMBREL-WORKSHEET\t1\nnext-id\t";
    QVERIFY(WriteAll(path, damaged));
    ImmutableFolder frozen(dir.path());
    if (!frozen.IsSet()) {
      QSKIP(
          "the immutable flag cannot be set here (it needs root and a file system such as "
          "ext4), and nothing else stops a rename within a folder one may write");
    }
    Worksheet w(dir.path());
    QSignalSpy posted(&w, &Worksheet::statusMessagePosted);
    QCOMPARE(w.Count(), 0);
    QCOMPARE(w.TakeStatusMessage(),
             QStringLiteral("状态列表文件 ") + Native(path) +
                 QStringLiteral(" 无法读取，也无法改名保留。状态列表从空开始；为了不覆盖它，"
                                "本次的更改不会保存。"));
    w.AddComputed(AirAt(23, 0.6), 101325);
    frozen.Release();
    // Even once the folder could be written, this run leaves the file alone.
    w.AddComputed(AirAt(30, 0.4), 101325);
    QCOMPARE(w.Count(), 2);
    QCOMPARE(posted.count(), 0);
    QCOMPARE(ReadAll(path), damaged);
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("worksheet.txt")});
  }

  void TwoKeptFilesNeverReplaceEachOther() {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("worksheet.txt");
    QVERIFY(WriteAll(path, "first damaged file\n"));
    { Worksheet w(dir.path()); }
    QVERIFY(WriteAll(path, "second damaged file\n"));
    { Worksheet w(dir.path()); }
    QStringList kept;
    for (const QString& name : Entries(dir.path())) {
      kept.append(QString::fromUtf8(ReadAll(QDir(dir.path()).filePath(name))));
    }
    kept.sort();
    QCOMPARE(kept, (QStringList{"first damaged file\n", "second damaged file\n"}));
  }

  void AFolderThatCannotBeWrittenKeepsTheListInMemory() {
    // The data folder would lie below a plain file, so it can be neither made nor written, even
    // by root.
    QTemporaryDir dir;
    const QString blocker = QDir(dir.path()).filePath("plain-file");
    QVERIFY(WriteAll(blocker, "not a folder"));
    const QString folder = QDir(blocker).filePath("nimbrel");
    Worksheet w(folder);
    QSignalSpy posted(&w, &Worksheet::statusMessagePosted);
    QVERIFY(w.TakeStatusMessage().isEmpty());  // nothing to restore, nothing to say yet
    w.AddComputed(AirAt(23, 0.6), 101325);
    w.AddComputed(AirAt(30, 0.4), 101325);
    w.Rename(1, QStringLiteral("W"));
    w.UndoStack().undo();
    w.UndoStack().undo();
    w.UndoStack().redo();
    QCOMPARE(w.Count(), 2);
    QCOMPARE(w.States()[1].name, QString());
    // The writer thread's failures are said on the worksheet's own thread, once.
    w.WaitUntilSaved();
    QCOMPARE(posted.count(), 1);
    QCOMPARE(w.TakeStatusMessage(),
             QStringLiteral("无法在 ") + Native(folder) +
                 QStringLiteral(
                     " 保存状态列表。状态列表仍可使用，但只保存在内存中，关闭程序后会丢失。"));
    QCOMPARE(ReadAll(blocker), QByteArray("not a folder"));
  }

  // The air flow is kept as a mass flow with the unit it is shown in and the state that converts
  // it; a volume flow from an older version's file, which this version cannot convert for the
  // user, is kept as a volume and written back as it was read.
  void TheAirFlowLineKeepsTheMassFlowAndItsState() {
    struct Case {
      const char* name;
      WorksheetSettings settings;
      QByteArray line;
    };
    WorksheetSettings inCubicMetres;
    inCubicMetres.airFlow = 0.5;
    inCubicMetres.airFlowBasisId = 3;
    WorksheetSettings inKilograms;
    inKilograms.airFlow = 1.25;
    inKilograms.airFlowUnit = AirFlowUnit::KilogramsPerSecond;
    WorksheetSettings unconverted;
    unconverted.unconvertedM3PerH = 5000;
    const Case cases[] = {
        {"shown in m³/h, converted at state 3", inCubicMetres, "air-flow\t0.5\tm3/h\t3\n"},
        {"shown in kg/s, no state named", inKilograms, "air-flow\t1.25\tkg/s\t-\n"},
        {"unset", WorksheetSettings{}, "air-flow\t-\tm3/h\t-\n"},
        {"a volume not yet converted", unconverted, "air-flow\t5000\tm3/h\n"},
    };
    for (const Case& c : cases) {
      WorksheetContents contents;
      contents.nextId = 4;  // state 3 was given, as the air flow's state must have been
      contents.settings = c.settings;
      const QByteArray bytes = WorksheetFileBytes(contents);
      QVERIFY2(bytes.contains("\n" + c.line), c.name);
      const WorksheetFileReading reading = ReadWorksheetFile(bytes);
      QVERIFY2(reading.problem == WorksheetFileProblem::None, c.name);
      QVERIFY2(reading.contents.settings == c.settings, c.name);
    }
  }

  // A file written before the air flow was kept as a mass flow: its kg/s figure is the mass flow,
  // its m³/h figure a volume waiting for its state.
  void AnOlderFilesAirFlowIsReadAsItWasMeant() {
    const auto file = [](const QByteArray& flowLine) {
      const QByteArray body =
          "NIMBREL-WORKSHEET\t1\nnext-id\t1\n" + flowLine + "\nroom-load-kW\t12.5\n";
      return body + "end\t0\t" + QByteArray::number(Crc32(body), 16).rightJustified(8, '0') + "\n";
    };
    const WorksheetFileReading volume = ReadWorksheetFile(file("air-flow\t5000\tm3/h"));
    QVERIFY(volume.problem == WorksheetFileProblem::None);
    QVERIFY(!volume.contents.settings.airFlow.has_value());
    QCOMPARE(volume.contents.settings.unconvertedM3PerH, std::optional<double>(5000));
    QVERIFY(volume.contents.settings.airFlowUnit == AirFlowUnit::CubicMetresPerHour);
    const WorksheetFileReading mass = ReadWorksheetFile(file("air-flow\t1.25\tkg/s"));
    QVERIFY(mass.problem == WorksheetFileProblem::None);
    QCOMPARE(mass.contents.settings.airFlow, std::optional<double>(1.25));
    QVERIFY(!mass.contents.settings.unconvertedM3PerH.has_value());
    QVERIFY(mass.contents.settings.airFlowUnit == AirFlowUnit::KilogramsPerSecond);
    QVERIFY(ReadWorksheetFile(file("air-flow\t1.25\tkg/s\tthree")).problem ==
            WorksheetFileProblem::Damaged);
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::WorksheetFileTest)
#include "worksheet_file_test.moc"
