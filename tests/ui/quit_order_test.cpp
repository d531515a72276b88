// SPDX-License-Identifier: MIT
// The program's end against a writer: Nimbrel's start-up with a large worksheet, a change every
// few milliseconds (quit_writer), ended at a random moment by SIGTERM, SIGINT, SIGHUP, its main
// window closed, or kill -9. No change it acknowledged as saved is ever lost, the file is always
// whole, and every ending but kill -9 keeps every change it made. NIMBREL_QUIT_ROUNDS sets the
// rounds of each ending (1 by default), NIMBREL_QUIT_STATES the worksheet's states at the start
// (10,000 by default, at most 99,000) and NIMBREL_QUIT_SEED the random moments' seed.

#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <random>

#include "calc/solver.hpp"
#include "worksheet/store.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {
namespace {

// What the writer said: the changes made, and those acknowledged as on the disk.
struct Said {
  int made = 0;
  int saved = 0;
  bool ready = false;
};

void Take(QProcess& writer, Said& said) {
  while (writer.canReadLine()) {
    const QByteArray line = writer.readLine().trimmed();
    if (line == "ready") said.ready = true;
    if (line.startsWith("made ")) said.made = line.mid(5).toInt();
    if (line.startsWith("saved ")) said.saved = line.mid(6).toInt();
  }
}

// Reads the writer's lines until `enough` holds, for at most `ms`.
template <typename F>
bool ReadUntil(QProcess& writer, Said& said, F enough, int ms) {
  QElapsedTimer clock;
  clock.start();
  Take(writer, said);
  while (!enough(said)) {
    if (clock.elapsed() > ms || writer.state() == QProcess::NotRunning) return false;
    writer.waitForReadyRead(100);
    Take(writer, said);
  }
  return true;
}

}  // namespace

class QuitOrderTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsSet("NIMBREL_QUIT_STATES")) {
      // Room is left for the changes under the list's limit of kMaxWorksheetStates.
      initialStates_ = std::clamp(qEnvironmentVariableIntValue("NIMBREL_QUIT_STATES"), 0,
                                  static_cast<int>(kMaxWorksheetStates) - 1000);
    }
    WorksheetContents contents;
    for (int i = 0; i < initialStates_; ++i) {
      const double t = 5.0 + 0.01 * (i % 3000);
      contents.states.push_back(
          WorksheetState{contents.nextId++,
                         SolveKnownCondition(DryBulbRelHumidity, t, 0.6, 101325),
                         101325,
                         QStringLiteral("状态 %1").arg(i),
                         ComputedOrigin{DryBulbRelHumidity, t, 0.6},
                         {}});
    }
    initial_ = WorksheetFileBytes(contents);
  }

  void NoAcknowledgedChangeIsLost() {
    const int rounds = std::max(1, qEnvironmentVariableIntValue("NIMBREL_QUIT_ROUNDS"));
    const unsigned seed =
        qEnvironmentVariableIsSet("NIMBREL_QUIT_SEED")
            ? static_cast<unsigned>(qEnvironmentVariableIntValue("NIMBREL_QUIT_SEED"))
            : std::random_device{}();
    qInfo("seed %u, %d round(s), %lld-byte worksheet of %d states", seed, rounds,
          static_cast<long long>(initial_.size()), initialStates_);
    std::mt19937 random(seed);
    struct Ending {
      const char* name;
      int signal;  // 0: the line "quit", which closes the main window
      bool ordered;
    };
    const Ending endings[] = {{"SIGTERM", SIGTERM, true},
                              {"SIGINT", SIGINT, true},
                              {"SIGHUP", SIGHUP, true},
                              {"closing the window", 0, true},
                              {"kill -9", SIGKILL, false}};
    for (int round = 0; round < rounds; ++round) {
      for (const Ending& ending : endings) {
        QTemporaryDir home;
        const QString folder = QDir(home.path()).filePath("data/nimbrel");
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath("worksheet.txt");
        QVERIFY(WriteFileWhole(path, initial_));

        QProcess writer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", QDir(home.path()).filePath("data"));
        environment.insert("XDG_CONFIG_HOME", QDir(home.path()).filePath("config"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        writer.setProcessEnvironment(environment);
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(NIMBREL_QUIT_WRITER), {});
        QVERIFY2(writer.waitForStarted(10000), ending.name);
        Said said;
        QVERIFY2(ReadUntil(
                     writer, said, [](const Said& s) { return s.ready; }, 30000),
                 ending.name);
        const int moment = std::uniform_int_distribution<int>(1, 40)(random);
        QVERIFY2(ReadUntil(
                     writer, said, [moment](const Said& s) { return s.made >= moment; }, 30000),
                 ending.name);
        QElapsedTimer ending_clock;
        ending_clock.start();
        if (ending.signal != 0) {
          QCOMPARE(::kill(static_cast<pid_t>(writer.processId()), ending.signal), 0);
        } else {
          writer.write("quit\n");
        }
        QVERIFY2(writer.waitForFinished(30000), ending.name);
        const qint64 endMs = ending_clock.elapsed();
        Take(writer, said);
        writer.setReadChannel(QProcess::StandardOutput);
        Take(writer, said);

        const StoredFile stored = ReadStoredFile(path);
        QVERIFY2(stored.readable && stored.reading.problem == WorksheetFileProblem::None,
                 ending.name);
        const int added = static_cast<int>(stored.reading.contents.states.size()) - initialStates_;
        qInfo("%-18s made %3d, acknowledged %3d, in the file %3d; ended in %lld ms", ending.name,
              said.made, said.saved, added, static_cast<long long>(endMs));
        QVERIFY2(added >= said.saved, ending.name);
        QVERIFY2(added <= said.made, ending.name);
        if (ending.ordered) {
          QVERIFY2(writer.exitStatus() == QProcess::NormalExit, ending.name);
          QVERIFY2(writer.exitCode() == 0, ending.name);
          QVERIFY2(added == said.made, ending.name);
        }
      }
    }
  }

 private:
  int initialStates_ = 10000;
  QByteArray initial_;
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::QuitOrderTest)
#include "quit_order_test.moc"
