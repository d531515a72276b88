// SPDX-License-Identifier: MIT
// Design files from elsewhere: a file whose checksum holds but whose recipe graph or numbers are
// hostile is refused as a whole, with the line and the reason, and kept aside byte for byte; a
// chain of the largest size is read and computed again within its time budget; a parent since
// removed is no fault; each rule of the validation names its line and reason.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <ctime>
#include <functional>
#include <limits>
#include <optional>

#include "faults/errors.hpp"
#include "worksheet/file_format.hpp"
#include "worksheet/recipes.hpp"
#include "worksheet/validate.hpp"
#include "worksheet/worksheet.hpp"
#include "worksheet_test_support.hpp"

namespace nimbrel {
namespace {

using testing::AirAt;
using testing::Describe;
using testing::ReadAll;
using testing::WriteAll;

// Timings mean something only in an optimised build without sanitizers.
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
constexpr bool kTimed = true;
#else
constexpr bool kTimed = false;
#endif

constexpr double kSeaLevel = 101325;

// The head of a version-2 file: next-id, no air flow, no room load.
QByteArray Head(const QByteArray& nextId) {
  return "NIMBREL-WORKSHEET\t2\nnext-id\t" + nextId + "\nair-flow\t-\tm3/h\nroom-load-kW\t-\n";
}

// A state line holding a real state of 26 °C, 55 % at sea level, with 17 significant digits
// (which read back to every bit), the name and the recipe's fields as given.
QByteArray StateLine(const QByteArray& id, const QByteArray& recipe,
                     const QByteArray& name = QByteArray()) {
  const MoistAirState m = AirAt(26, 0.55);
  QByteArray line = "state\t" + id + "\t101325";
  for (const double v :
       {m.Enthalpy, m.HumidityRatio, m.SatHumidityRatio, m.DryBulbTemp, m.WetBulbTemp,
        m.DewPointTemp, m.RelativeHumidity, m.VapourPressure, m.SatVapourPressure, m.SpecVolume}) {
    line += '\t' + QByteArray::number(v, 'g', 17);
  }
  return line + '\t' + name + "\t-\t" + recipe + '\n';
}

// The same with the ten values of `m`.
QByteArray StateLineWith(const QByteArray& id, const MoistAirState& m, const QByteArray& recipe) {
  QByteArray line = "state\t" + id + "\t101325";
  for (const double v :
       {m.Enthalpy, m.HumidityRatio, m.SatHumidityRatio, m.DryBulbTemp, m.WetBulbTemp,
        m.DewPointTemp, m.RelativeHumidity, m.VapourPressure, m.SatVapourPressure, m.SpecVolume}) {
    line += '\t' + QByteArray::number(v, 'g', 17);
  }
  return line + "\t\t-\t" + recipe + '\n';
}

// The end line for `body`: its count of state lines (or `claimed`), and the CRC-32 of
// everything before, as a careful forger would write it.
QByteArray Sealed(const QByteArray& body, qint64 claimed = -1) {
  const qint64 count = claimed >= 0 ? claimed : body.count("\nstate\t");
  return body + "end\t" + QByteArray::number(count) + '\t' +
         QByteArray::number(Crc32(body), 16).rightJustified(8, '0') + '\n';
}

// The one file moved aside in `folder`, or an empty string.
QString AsidePath(const QString& folder) {
  const QStringList names = QDir(folder).entryList({QStringLiteral("worksheet-unreadable-*")},
                                                   QDir::AllEntries | QDir::NoDotAndDotDot);
  return names.size() == 1 ? QDir(folder).filePath(names[0]) : QString();
}

// The processor time this thread spends in `f`, user and system, in ms: the least of three
// runs. The machine is shared, so the wall clock counts others' work as well; processor time
// counts this work alone, which is what the wall clock shows on a machine left to it.
double LeastMs(const std::function<void()>& f) {
  const auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  };
  double least = 1e300;
  for (int i = 0; i < 3; ++i) {
    const double start = now();
    f();
    least = std::min(least, now() - start);
  }
  return least;
}

// A chain of `depth` states: state 1 computed from its enthalpy and humidity ratio, each next
// one the mix of its predecessor with itself, in equal parts.
QByteArray Chain(int depth) {
  const MoistAirState n = AirAt(26, 0.55);
  QByteArray body = Head(QByteArray::number(depth + 1));
  body.reserve(depth * 300);
  body += StateLine("1", "computed\t0\t" + QByteArray::number(n.Enthalpy, 'g', 17) + '\t' +
                             QByteArray::number(n.HumidityRatio, 'g', 17));
  for (int id = 2; id <= depth; ++id) {
    const QByteArray parent = QByteArray::number(id - 1);
    body += StateLine(QByteArray::number(id), "mixed\t" + parent + '\t' + parent + "\tmass\t1\t1");
  }
  return Sealed(body);
}

}  // namespace

class HostileFileTest : public QObject {
  Q_OBJECT

 private slots:
  void AHostileFileIsRefusedWithItsLineAndReason() {
    const QByteArray computed = "computed\t1\t26\t0.55";
    struct Case {
      const char* name;
      QByteArray bytes;
      const char* message;  // what the reading says
    };
    const Case cases[] = {
        {"a state whose recipe names itself",
         Sealed(Head("3") + StateLine("1", computed) + StateLine("2", "mixed\t2\t1\tmass\t1\t1")),
         "第 6 行：状态的配方依据的是它自己（编号 2）"},
        {"two states that name each other",
         Sealed(Head("4") + StateLine("1", computed) +
                StateLine("2", "epsilon\t3\t12500\tphi\t0.9") +
                StateLine("3", "mixed\t2\t1\tm3/h\t1000\t2000")),
         "第 6 行：状态的配方成环（编号 2 → 3 → 2），互相依赖，无法计算"},
        {"a parent id of 2^64 + 1",
         Sealed(Head("3") + StateLine("1", computed) +
                StateLine("2", "mixed\t18446744073709551617\t1\tmass\t1\t1")),
         "第 6 行：配方所依据的状态编号“18446744073709551617”不是 0 到 18446744073709551615 "
         "之间的整数"},
        {"a parent id of -3",
         Sealed(Head("3") + StateLine("1", computed) +
                StateLine("2", "epsilon\t-3\t12500\tphi\t0.9")),
         "第 6 行：配方所依据的状态编号“-3”不是 0 到 18446744073709551615 之间的整数"},
        {"a parent id of 2^64 - 1, beyond next-id",
         Sealed(Head("3") + StateLine("1", computed) +
                StateLine("2", "epsilon\t18446744073709551615\t12500\tphi\t0.9")),
         "第 6 行：配方所依据的状态编号 18446744073709551615 不会是本文件的状态：编号应大于 0 且"
         "小于 next-id 3"},
        {"a mix with flows of 1e308 and -0",
         Sealed(Head("4") + StateLine("1", computed) + StateLine("2", computed) +
                StateLine("3", "mixed\t1\t2\tmass\t1e308\t-0")),
         "第 7 行：混合的第二股流量 -0 不是大于 0 的有限数"},
        {"an epsilon of NaN in text",
         Sealed(Head("3") + StateLine("1", computed) + StateLine("2", "epsilon\t1\tNaN\tdt\t8")),
         "第 6 行：热湿比 ε 是 nan，不是数"},
        {"a name of 10 MB",
         Sealed(Head("2") + StateLine("1", computed, QByteArray(10 * 1024 * 1024, 'x'))),
         "第 5 行：状态的名称超过 100 个字符的上限"},
        {"a file that claims 2^31 states",
         Sealed(Head("2") + StateLine("1", computed), qint64{1} << 31),
         "第 6 行：文件写明有 2147483648 个状态，超过 100000 个的上限"},
        {"an id of a megabyte of digits, quoted in its first 24",
         Sealed(Head("2") + StateLine(QByteArray(1024 * 1024, '9'), computed)),
         "第 5 行：状态的编号“999999999999999999999999…”不是 0 到 18446744073709551615 之间的整数"},
        {"an id given twice",
         Sealed(Head("3") + StateLine("2", computed) + StateLine("1", computed) +
                StateLine("2", computed)),
         "第 7 行：状态的编号 2 与第 5 行的状态重复"},
    };
    for (const Case& c : cases) {
      const QString expected = QString::fromUtf8(c.message);
      const WorksheetFileReading reading = ReadWorksheetFile(c.bytes);
      QVERIFY2(reading.problem == WorksheetFileProblem::Damaged, c.name);
      QVERIFY2(reading.contents.states.empty(), c.name);
      QVERIFY2(reading.message == expected, qPrintable(c.name + (": " + reading.message)));

      // As the auto-saved worksheet: nothing of it enters the document, and the file is kept
      // aside exactly as it was, with the reason in the status message.
      QTemporaryDir dir;
      const QString path = QDir(dir.path()).filePath("worksheet.txt");
      QVERIFY(WriteAll(path, c.bytes));
      Worksheet w(dir.path());
      QVERIFY2(w.Count() == 0, c.name);
      const QString aside = AsidePath(dir.path());
      QVERIFY2(ReadAll(aside) == c.bytes, c.name);
      QVERIFY2(!QFileInfo::exists(path), c.name);
      QVERIFY2(w.TakeStatusMessage() == QStringLiteral("状态列表文件无法读取（") + expected +
                                            QStringLiteral("）。原文件已改名保留为 ") +
                                            QDir::toNativeSeparators(aside) +
                                            QStringLiteral("，状态列表从空开始。"),
               c.name);
      // The list works on, and its first save leaves the kept file alone.
      w.AddComputed(AirAt(20, 0.5), kSeaLevel);
      w.WaitUntilSaved();
      QVERIFY2(ReadAll(aside) == c.bytes, c.name);
      QVERIFY2(ReadWorksheetFile(ReadAll(path)).contents.states.size() == 1, c.name);

      // As a design file opened (打开…) over that list: refused whole, and the document, its
      // saved file and the design file all stay as they were.
      const QString design = QDir(dir.path()).filePath("received.nimbrel");
      QVERIFY(WriteAll(design, c.bytes));
      const QString document = Describe(w);
      const QByteArray saved = ReadAll(path);
      w.OpenFile(design);
      QVERIFY2(Describe(w) == document, c.name);
      QVERIFY2(w.FilePath() == path, c.name);
      QVERIFY2(ReadAll(path) == saved, c.name);
      QVERIFY2(ReadAll(design) == c.bytes, c.name);
      QVERIFY2(w.TakeStatusMessage() ==
                   QStringLiteral("无法打开设计文件 ") + QDir::toNativeSeparators(design) +
                       QStringLiteral("（") + expected + QStringLiteral("）。当前的设计没有改变。"),
               c.name);
    }
  }

  void EachRuleIsCheckedWithItsLineAndReason() {
    // Three states as a design makes them: room N, a mix C of N with a state since removed (id
    // 2), and a state L on N's ε line. Each row breaks one rule.
    const auto design = [] {
      WorksheetContents c;
      c.nextId = 5;
      for (const std::uint64_t id : {1, 3, 4}) {
        WorksheetState s;
        s.id = id;
        s.pressurePa = kSeaLevel;
        s.state = AirAt(26, 0.55);
        c.states.push_back(s);
      }
      c.states[0].origin = ComputedOrigin{DryBulbRelHumidity, 26, 0.55};
      c.states[1].origin = MixedOrigin{1, 2, MixBasis::DryAirMass, 0.3, 0.7};
      c.states[2].origin = EpsilonLineOrigin{1, 12500, EpsilonTarget::RelativeHumidity, 0.9};
      return c;
    };
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    using Change = std::function<void(WorksheetContents&)>;
    const auto epsilon = [](WorksheetContents& c) -> EpsilonLineOrigin& {
      return std::get<EpsilonLineOrigin>(c.states[2].origin);
    };
    struct Case {
      const char* name;
      Change change;
      std::size_t line;  // 0: no fault
      const char* reason;
    };
    const Case cases[] = {
        {"the design as it is", [](WorksheetContents&) {}, 0, ""},
        {"a refused state keeps a target out of its domain",
         [&](WorksheetContents& c) {
           epsilon(c).targetValue = 1.5;
           c.states[2].refusal = QStringLiteral("目标相对湿度必须大于0且不超过100%");
         },
         0, ""},
        {"a sensible line's infinite epsilon",
         [&](WorksheetContents& c) { epsilon(c).epsilon = -kInf; }, 0, ""},
        {"next-id 0", [](WorksheetContents& c) { c.nextId = 0; }, 2,
         "next-id 0 不在 1 到 9223372036854775808 之间"},
        {"an air flow of 0", [](WorksheetContents& c) { c.settings.airFlow = 0.0; }, 3,
         "风量 0 不是大于 0 的有限数"},
        {"an infinite room load", [&](WorksheetContents& c) { c.settings.roomLoadKw = kInf; }, 4,
         "室内负荷 inf 不是有限的数"},
        {"an id not below next-id", [](WorksheetContents& c) { c.states[2].id = 5; }, 7,
         "状态的编号 5 应大于 0 且小于 next-id 5"},
        {"a pressure of 0", [](WorksheetContents& c) { c.states[1].pressurePa = 0; }, 6,
         "大气压力 0 Pa 不是大于 0 的有限数"},
        {"a NaN dew point", [&](WorksheetContents& c) { c.states[0].state.DewPointTemp = kNan; }, 5,
         "状态的露点温度 nan 不是有限的数"},
        {"a refusal too long",
         [](WorksheetContents& c) { c.states[1].refusal = QString(201, u'拒'); }, 6,
         "状态的无法计算说明超过 200 个字符的上限"},
        {"a mode that does not exist",
         [](WorksheetContents& c) {
           c.states[0].origin = ComputedOrigin{8, 26, 0.55};
         },
         5, "配方的已知方式 8 不存在"},
        {"the enthalpy-only mode in force",
         [](WorksheetContents& c) {
           c.states[0].origin = ComputedOrigin{EnthalpyOnly, 50, 0};
         },
         5, "配方的已知方式 4 只求湿球温度，不能确定状态"},
        {"an infinite typed value",
         [](WorksheetContents& c) {
           c.states[0].origin = ComputedOrigin{1, 26, -kInf};
         },
         5, "配方的第二个已知值 -inf 不是有限的数"},
        {"a mix with a stream of 0",
         [](WorksheetContents& c) { std::get<MixedOrigin>(c.states[1].origin).amountA = 0; }, 6,
         "混合的第一股流量 0 不是大于 0 的有限数"},
        {"a target relative humidity of 0",
         [&](WorksheetContents& c) { epsilon(c).targetValue = 0; }, 7,
         "目标相对湿度 0 不在大于 0、不超过 1 的范围内"},
        {"a supply temperature difference of 0",
         [&](WorksheetContents& c) {
           epsilon(c).target = EpsilonTarget::SupplyTempDifference;
           epsilon(c).targetValue = 0;
         },
         7, "送风温差 0 K 不是不为 0 的有限数"},
        {"a NaN epsilon even in a refused state",
         [&](WorksheetContents& c) {
           epsilon(c).epsilon = kNan;
           c.states[2].refusal = QStringLiteral("无法计算。");
         },
         7, "热湿比 ε 是 nan，不是数"},
        {"an air flow converted at an id not below next-id",
         [](WorksheetContents& c) { c.settings.airFlowBasisId = 5; }, 3,
         "风量换算所依据的状态编号 5 应大于 0 且小于 next-id 5"},
        {"a coil with a bypass factor of 1",
         [](WorksheetContents& c) {
           c.states[2].origin =
               ProcessStepOrigin{ProcessStepKind::CoolingCoil, 1, 0, StepEnd::None, 0, 12, 1};
         },
         7, "过程步骤的旁通系数 1 不在 [0, 1) 之内"},
        {"heating with an exhaust air",
         [](WorksheetContents& c) {
           c.states[2].origin =
               ProcessStepOrigin{ProcessStepKind::Sensible, 1, 3, StepEnd::DryBulb, 20, 0, 0};
         },
         7, "只有热回收步骤才有排风状态"},
        {"a cycle of three, told from its first line",
         [](WorksheetContents& c) {
           c.states[0].origin = EpsilonLineOrigin{4, 12500, EpsilonTarget::RelativeHumidity, 0.9};
           c.states[1].origin = MixedOrigin{1, 1, MixBasis::DryAirMass, 1, 1};
           c.states[2].origin = MixedOrigin{3, 3, MixBasis::VolumeFlow, 1, 1};
         },
         5, "状态的配方成环（编号 1 → 4 → 3 → 1），互相依赖，无法计算"},
    };
    for (const Case& c : cases) {
      WorksheetContents contents = design();
      c.change(contents);
      const std::optional<WorksheetFileFault> fault = ValidateWorksheetContents(contents);
      if (c.line == 0) {
        QVERIFY2(!fault, qPrintable(c.name + (": " + (fault ? fault->reason : QString()))));
        continue;
      }
      QVERIFY2(fault.has_value(), c.name);
      QVERIFY2(fault->line == c.line, c.name);
      QVERIFY2(fault->reason == QString::fromUtf8(c.reason),
               qPrintable(c.name + (": " + fault->reason)));
    }
  }

  void TheChecksumIsTheStandardCrc32() {
    // The check values published with the polynomial of zlib and PNG; a forger computes the same.
    struct Case {
      const char* name;
      QByteArray bytes;
      std::uint32_t crc;
    };
    const Case cases[] = {
        {"nothing", QByteArray(), 0x00000000U},
        {"the check string, one step of eight bytes and one byte more", "123456789", 0xCBF43926U},
        {"a pangram, five steps and three bytes more",
         "The quick brown fox jumps over the lazy dog", 0x414FA339U},
    };
    for (const Case& c : cases) QVERIFY2(Crc32(c.bytes) == c.crc, c.name);
  }

  void AFileLargerThanTheLimitIsNeverRead() {
    // A sparse file one byte over the limit: the size alone refuses it.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("worksheet.txt");
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      QVERIFY(f.resize(kMaxWorksheetFileBytes + 1));
    }
    Worksheet w(dir.path());
    QCOMPARE(w.Count(), 0);
    const QString aside = AsidePath(dir.path());
    QCOMPARE(QFileInfo(aside).size(), kMaxWorksheetFileBytes + 1);
    QCOMPARE(w.TakeStatusMessage(),
             QStringLiteral("状态列表文件无法读取（文件大于 192 MB 的上限）。"
                            "原文件已改名保留为 ") +
                 QDir::toNativeSeparators(aside) + QStringLiteral("，状态列表从空开始。"));
  }

  void AParentSinceRemovedIsNoFault() {
    // State 2 was removed: the mix built on it is computed from its own dry bulb and humidity
    // ratio, and nothing is said.
    const QByteArray bytes = Sealed(Head("4") + StateLine("1", "computed\t1\t26\t0.55") +
                                    StateLine("3", "mixed\t1\t2\tmass\t0.3\t0.7", "C"));
    QTemporaryDir dir;
    QVERIFY(WriteAll(QDir(dir.path()).filePath("worksheet.txt"), bytes));
    Worksheet w(dir.path());
    QCOMPARE(w.TakeStatusMessage(), QString());
    QCOMPARE(w.Count(), 2);
    const MoistAirState kept = AirAt(26, 0.55);
    QVERIFY(
        SameBits(w.States()[1].state, SolveKnownCondition(DryBulbHumidityRatio, kept.DryBulbTemp,
                                                          kept.HumidityRatio, kSeaLevel)));
    QCOMPARE(w.States()[1].refusal, QString());
  }

  void EveryStateIsComputedFromItsRecipeAtLoad() {
    // The values a file holds are a cache: each state is computed again from its recipe, and
    // where that gives no state the state opens refused, and nothing is built on it.
    const MoistAirState sound = AirAt(26, 0.55);
    MoistAirState soaked = sound;  // φ = 50, 5000 %
    soaked.RelativeHumidity = 50;
    MoistAirState hot = sound;
    hot.DryBulbTemp = 1e300;
    MoistAirState foggy = sound;  // 900 g/kg at 26 °C
    foggy.HumidityRatio = 900;
    const QByteArray parentRefused =
        QString::fromUtf8(kParentRefusedText).arg(QStringLiteral("3")).toUtf8();
    struct Case {
      const char* name;
      QByteArray line;
      QString refusal;                      // empty: computed, with the values of `values`
      std::optional<MoistAirState> values;  // the values it must open with, when computed
    };
    const Case cases[] = {
        {"a stored φ of 5000 % under a sound recipe",
         StateLineWith("1", soaked, "computed\t1\t26\t0.55"),
         {},
         sound},
        {"a recipe of t = 1e300", StateLineWith("2", sound, "computed\t3\t1e300\t10"),
         QString::fromUtf8(kZeroDivideText), std::nullopt},
        {"a recipe of 900 g/kg at 20 °C", StateLineWith("3", sound, "computed\t3\t20\t900"),
         QString::fromUtf8(kRelativeHumidityAboveSaturationText), std::nullopt},
        {"a mix built on that", StateLineWith("4", sound, "mixed\t3\t1\tmass\t1\t1"),
         QString::fromUtf8(parentRefused), std::nullopt},
        {"a parent removed and a stored t of 1e300",
         StateLineWith("5", hot, "mixed\t1\t99\tmass\t1\t1"), QString::fromUtf8(kZeroDivideText),
         std::nullopt},
        {"a parent removed and 900 g/kg stored",
         StateLineWith("6", foggy, "mixed\t1\t99\tmass\t1\t1"),
         QString::fromUtf8(kRelativeHumidityAboveSaturationText), std::nullopt},
        {"a parent removed and a stored φ of 5000 %",
         StateLineWith("7", soaked, "mixed\t1\t99\tmass\t1\t1"),
         {},
         SolveKnownCondition(DryBulbHumidityRatio, 26, sound.HumidityRatio, kSeaLevel)},
    };
    QByteArray body = Head("100");
    for (const Case& c : cases) body += c.line;
    QTemporaryDir dir;
    QVERIFY(WriteAll(QDir(dir.path()).filePath("worksheet.txt"), Sealed(body)));
    Worksheet w(dir.path());
    QCOMPARE(w.TakeStatusMessage(), QString());
    QCOMPARE(w.Count(), static_cast<int>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      const WorksheetState& s = w.States()[i];
      QVERIFY2(s.refusal == c.refusal, qPrintable(QString::fromUtf8(c.name) + ": " + s.refusal));
      if (c.values) QVERIFY2(SameBits(s.state, *c.values), c.name);
    }
    // A refused state is never built on.
    const WorksheetState& refused = w.States()[2];
    QVERIFY_THROWS_EXCEPTION(
        EImpossibleState,
        w.AddDerived(refused.state, kSeaLevel,
                     MixedOrigin{refused.id, w.States()[0].id, MixBasis::DryAirMass, 1, 1}, {}));
  }

  void AChainOfTheLargestSizeIsReadAndComputedWithinBudget() {
    constexpr int kDepth = static_cast<int>(kMaxWorksheetStates);
    const QByteArray bytes = Chain(kDepth);
    QTemporaryDir dir;
    QVERIFY(WriteAll(QDir(dir.path()).filePath("worksheet.txt"), bytes));

    // Restored: read from the disk, checked and taken in, in at most 500 ms.
    QString restored;
    const double restoreMs = LeastMs([&] {
      Worksheet w(dir.path());
      QCOMPARE(w.Count(), kDepth);
      QCOMPARE(w.TakeStatusMessage(), QString());
      if (restored.isEmpty()) restored = Describe(w);
    });
    QVERIFY(!restored.isEmpty());
    if (kTimed) QVERIFY2(restoreMs <= 500, qPrintable(QString::number(restoreMs) + " ms"));

    // Computed again from a new root, down the whole chain, in at most 200 ms. A mix of a state
    // with itself in equal parts is that state, and a state solved from its own enthalpy and
    // humidity ratio is itself again: every state of the chain becomes the new root.
    const WorksheetFileReading reading = ReadWorksheetFile(bytes);
    QCOMPARE(reading.contents.states.size(), kMaxWorksheetStates);
    const MoistAirState root = SolveKnownCondition(EnthalpyHumidityRatio, 50, 9, kSeaLevel);
    std::vector<WorksheetState> states;
    std::vector<int> changed;
    const double recomputeMs = LeastMs([&] {
      states = reading.contents.states;
      states[0].origin = ComputedOrigin{EnthalpyHumidityRatio, 50, 9};
      changed = Recompute(states, {states[0].id});
    });
    if (kTimed) QVERIFY2(recomputeMs <= 200, qPrintable(QString::number(recomputeMs) + " ms"));
    QCOMPARE(changed.size(), kMaxWorksheetStates);
    QCOMPARE(changed.back(), kDepth - 1);
    for (const WorksheetState& s : states) {
      QVERIFY(s.refusal.isEmpty());
      QVERIFY(SameBits(s.state, root));
    }
    qInfo(
        "100,000 states: restored in %.1f ms, computed again in %.1f ms (processor time, "
        "least of three)",
        restoreMs, recomputeMs);
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::HostileFileTest)
#include "hostile_file_test.moc"
