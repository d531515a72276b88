// SPDX-License-Identifier: MIT
// Qt's own texts follow the user's locale: the program's start-up, run under the locale named on
// the command line, and the result panel's context menu as the user opens it. On a Chinese
// desktop the edit's standard items are Chinese (from the translations shipped with Qt) beside
// our own 焓湿图; in the C locale they stay Qt's English.
//
//   qt_translations_test zh_CN.UTF-8 | C

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/main/air.hpp"
#include "ui/main/startup.hpp"

namespace nimbrel {

class QtTranslationsTest : public QObject {
  Q_OBJECT

 public:
  explicit QtTranslationsTest(bool chinese) : chinese_(chinese) {}

 private:
  // A menu item's text as the user reads it: without the mnemonic, written "&C" in English and
  // "(&C)" after a Chinese text, and without the shortcut Qt adds after a tab.
  static QString Readable(QString text) {
    text = text.section('\t', 0, 0);
    text.remove(QRegularExpression(R"(\(&.\))"));
    text.remove('&');
    return text;
  }

  const bool chinese_;

 private slots:
  void theResultPanelMenuSpeaksTheLocalesLanguage() {
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QWidget* viewport = Form1->Memo1->viewport();
    const QPoint position(20, 20);
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, viewport->mapToGlobal(position));
    QApplication::sendEvent(viewport, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);

    struct Item {
      const char* name;
      const char* objectName;  // as Qt's text control names its standard actions
      const char* chinese;
      const char* english;
    };
    const Item items[] = {{"copy", "edit-copy", "复制", "Copy"},
                          {"select all", "select-all", "全选", "Select All"}};
    for (const Item& item : items) {
      QAction* action = menu->findChild<QAction*>(item.objectName);
      QVERIFY2(action != nullptr, item.name);
      const QString seen = Readable(action->text());
      const QString expected = chinese_ ? item.chinese : item.english;
      QVERIFY2(seen == expected,
               qPrintable(QString("%1: \"%2\", expected \"%3\"").arg(item.name, seen, expected)));
    }
    // Our own item is the program's, in Chinese everywhere.
    QCOMPARE(menu->actions().back()->text(), QString("焓湿图"));
    menu->close();
  }
};

}  // namespace nimbrel

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: qt_translations_test <locale>\n", stderr);
    return 2;
  }
  // The user's locale, set as a desktop session sets it, before anything reads it.
  const std::string locale = argv[1];
  setenv("LC_ALL", locale.c_str(), 1);
  setenv("LANG", locale.c_str(), 1);
  unsetenv("LANGUAGE");
  const bool chinese = locale.rfind("zh_CN", 0) == 0;
  return nimbrel::StartNimbrel(argv[0], [chinese, &argv](nimbrel::TApplication&) {
    nimbrel::Form1->Show();
    nimbrel::QtTranslationsTest test(chinese);
    char* testArgv[] = {argv[0], nullptr};
    return QTest::qExec(&test, 1, testArgv);
  });
}

#include "qt_translations_test.moc"
