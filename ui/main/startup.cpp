// SPDX-License-Identifier: MIT
#include "ui/main/startup.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>

#include "calc/number_text.hpp"
#include "faults/fp_fault.hpp"
#include "ui/main/about.hpp"
#include "ui/main/air.hpp"

namespace nimbrel {
namespace {

// The pipe through which the signal handler hands a signal to the event loop.
int signalPipe[2] = {-1, -1};

void HandOnSignal(int signal) {
  // A handler may do next to nothing safely: one write(2) of the signal's number, errno kept for
  // the code it interrupted. If the pipe is full, a signal is already waiting there.
  const int saved = errno;
  const auto number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
  errno = saved;
}

// SIGTERM (a logout, systemctl, kill), SIGINT (Ctrl+C in the terminal) and SIGHUP (the terminal
// closed) end the program in its order rather than at once: the event loop ends, the windows
// go, and the worksheet's last change is written before its lock is let go. The handler only
// writes to a pipe; a socket notifier reads it on the event loop, where Qt may be called.
class QuitOnSignals {
 public:
  QuitOnSignals() {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [] { Quit(); });
    struct sigaction action {};
    action.sa_handler = HandOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
  }
  ~QuitOnSignals() {
    if (!notifier_) return;
    // From here on a signal ends the program at once again, as nothing would read the pipe.
    for (const int signal : kSignals) ::signal(signal, SIG_DFL);
    notifier_.reset();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
  }
  QuitOnSignals(const QuitOnSignals&) = delete;
  QuitOnSignals& operator=(const QuitOnSignals&) = delete;

 private:
  static constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

  static void Quit() {
    unsigned char number = 0;
    while (::read(signalPipe[0], &number, 1) == 1) {
    }
    // Nobody is there to answer a question now: the last change is written, or its failure
    // said where a terminal may show it, and the program ends either way.
    if (Form1 != nullptr && !Form1->SettleWorksheet(false)) {
      const QByteArray line = QStringLiteral("Nimbrel：最近的更改没能保存到 %1。\n")
                                  .arg(QDir::toNativeSeparators(Form1->States().FilePath()))
                                  .toLocal8Bit();
      std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    }
    QCoreApplication::exit(0);
  }

  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace

int StartNimbrel(char* programName, const std::function<int(TApplication&)>& run,
                 const QString& designPath) {
  ApplyArithmeticSetting();
  ReadDecimalMarkFromSystem();

  int qtArgc = 1;
  char* qtArgv[] = {programName, nullptr};
  QApplication qtApplication(qtArgc, qtArgv);
  // Qt's own texts (the standard items of the result panel's context menu, for one) in the
  // user's language, from the translations the distribution ships beside Qt, as every other Qt
  // program on that desktop shows them. Where there are none for the locale (the C locale, or
  // the translations not installed) Qt keeps its English texts.
  QTranslator qtTexts;
  if (qtTexts.load(QLocale(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTexts);
  }
  // Before the application object, so that it outlives the forms: a signal that comes while
  // they go, the worksheet writing its last change, waits in the pipe.
  const QuitOnSignals quitOnSignals;
  TApplication application;
  application.SetTitle("Nimbrel");

  // The name the user's folders are named after: the worksheet in ~/.local/share/nimbrel/ and the
  // settings in ~/.config/nimbrel/nimbrel.conf (or under $XDG_DATA_HOME and $XDG_CONFIG_HOME). Set
  // here rather than taken from the executable's file name, which a user may change. No
  // organisation name is set, so no extra folder level comes between.
  QCoreApplication::setApplicationName("nimbrel");

  Form1 = &application.CreateForm<TForm1>();
  // The worksheet is read once the window is on the screen: a large one never delays it.
  Form1->KeepStatesInOnceShown(
      Worksheet::DefaultFolder(),
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
          "/nimbrel/nimbrel.conf");
  AboutBox = &application.CreateForm<TAboutBox>();
  // The session manager's request before a logout: the last change is written, and when that
  // failed the user is asked what to do with it, if the session allows a question; 取消 there
  // cancels the logout.
  QObject::connect(&qtApplication, &QGuiApplication::commitDataRequest, Form1,
                   [](QSessionManager& manager) {
                     if (Form1->SettleWorksheet(false)) return;
                     if (!manager.allowsInteraction()) return;
                     const bool settled = Form1->SettleWorksheet(true);
                     manager.release();
                     if (!settled) manager.cancel();
                   });
  if (!designPath.isEmpty()) {
    QTimer::singleShot(0, Form1, [designPath] { Form1->OpenDesign(designPath); });
  }
  return run(application);
}

}  // namespace nimbrel
