// SPDX-License-Identifier: MIT
#include "ui/main/startup.hpp"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>

#include "calc/number_text.hpp"
#include "faults/fp_fault.hpp"
#include "ui/main/about.hpp"
#include "ui/main/air.hpp"

namespace nimbrel {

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
  if (!designPath.isEmpty()) {
    QTimer::singleShot(0, Form1, [designPath] { Form1->OpenDesign(designPath); });
  }
  return run(application);
}

}  // namespace nimbrel
