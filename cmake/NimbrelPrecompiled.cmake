# SPDX-License-Identifier: MIT
# Precompiled headers for the Qt targets. Qt's widget headers are most of what each window source
# and each Qt Test source compiles; precompiled, they are parsed once per build instead of once
# per source. The targets that share one precompiled header must be compiled with the same
# macros and flags (GCC refuses a header built otherwise and warns: -Winvalid-pch).

set(NIMBREL_QT_PRECOMPILED
    <QApplication> <QWidget> <QEvent> <QKeyEvent> <QMouseEvent> <QContextMenuEvent> <QMenu>
    <QPushButton> <QRadioButton> <QLabel> <QLineEdit> <QPlainTextEdit> <QPainter> <QPixmap>
    <QFont> <QFontMetrics> <QPointer> <QTimer> <QString>
    <functional> <memory> <string> <vector>)

# `target` gets the precompiled Qt headers; with TEST, Qt Test's as well.
function(nimbrel_qt_precompiled target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "TEST" "" "")
  set(headers ${NIMBREL_QT_PRECOMPILED})
  if(arg_TEST)
    list(APPEND headers <QTest>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
