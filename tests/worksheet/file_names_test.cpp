// SPDX-License-Identifier: MIT
// A name made into a file's name: whatever a design or document is called, the file offered for
// it is one plain name that stays in the folder it is offered in.

#include "worksheet/file_names.hpp"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace nimbrel {

class FileNamesTest : public QObject {
  Q_OBJECT

 private slots:
  void aNameBecomesOnePlainFileName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a design's default name stands") << "夏季一次回风 1"
                                                    << "夏季一次回风 1";
    QTest::newRow("separators cannot climb out of the folder") << "../../etc/passwd"
                                                               << "_.._etc_passwd";
    QTest::newRow("a Windows path is one name") << "C:\\Users\\a\\报告"
                                                << "C__Users_a_报告";
    QTest::newRow("an absolute path is one name") << "/tmp/x"
                                                  << "_tmp_x";
    QTest::newRow("control characters and line breaks")
        << QStringLiteral("A\nB\tC\rD") + QChar(0x7F) + QChar(0x85) + QChar(0x2028) + "E"
        << "A_B_C_D___E";
    QTest::newRow("characters other systems refuse") << "a:b*c?d\"e<f>g|h"
                                                     << "a_b_c_d_e_f_g_h";
    QTest::newRow("spaces made one, ideographic ones too")
        << QStringLiteral("  项目\u3000\u3000A   B  ") << "项目 A B";
    QTest::newRow("no hidden file, no trailing dot") << "..hidden. . "
                                                     << "hidden";
    QTest::newRow("dots alone leave nothing: the fallback") << ".."
                                                            << "焓湿图";
    QTest::newRow("empty: the fallback") << ""
                                         << "焓湿图";
    QTest::newRow("a DOS device name, with a suffix") << "con.pdf"
                                                      << "_con.pdf";
    QTest::newRow("a DOS device name alone") << "LPT1"
                                             << "_LPT1";
    QTest::newRow("a name merely starting like one") << "CONTROL"
                                                     << "CONTROL";
  }
  void aNameBecomesOnePlainFileName() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(SafeFileName(name, QStringLiteral("焓湿图")), expected);
  }

  // A long name is cut to the limit, never in the middle of a character made of two halves, and
  // never leaves a trailing space at the cut.
  void aLongNameIsCutWhole() {
    QCOMPARE(SafeFileName(QString(200, u'设'), "x").size(), kMaxFileNameLength);
    const QString face = QStringLiteral("\U0001F600");  // two UTF-16 halves
    const QString cut = SafeFileName(QString(kMaxFileNameLength - 1, u'a') + face, "x");
    QCOMPARE(cut, QString(kMaxFileNameLength - 1, u'a'));
    QCOMPARE(SafeFileName(QString(kMaxFileNameLength - 1, u'a') + " b", "x"),
             QString(kMaxFileNameLength - 1, u'a'));
  }

  // Whatever the name, the file made from it is a new file directly in the folder.
  void theFileStaysInItsFolder() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const QString& name :
         {QStringLiteral("../a"), QStringLiteral("/etc/b"), QStringLiteral(".."),
          QStringLiteral("c/../../d"), QStringLiteral("\\..\\e"), QStringLiteral("~/f")}) {
      const QString path = QDir(folder.path()).filePath(SafeFileName(name, "x") + ".pdf");
      QCOMPARE(QFileInfo(path).absolutePath(), QDir(folder.path()).absolutePath());
      QFile file(path);
      QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    }
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 6);
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::FileNamesTest)
#include "file_names_test.moc"
