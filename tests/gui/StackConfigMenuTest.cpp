// File > Open and Save Stack Configuration... in the window: the menu, the
// dialogs through the core thread, and a picture of the menu.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "WhenModal.h"
#include "WindowFixture.h"
#include "config/StackConfigFile.h"

namespace kestrav::test {
namespace {

using StackConfigMenu = WindowTest;

// Types the file name into the dialog and accepts it; what it offered.
void chooseFile(const QString& path, QFileDialog::AcceptMode* mode, QStringList* filters) {
  // The callback is armed here and fires later, when the triggered action shows its dialog, so it
  // must be set up before the trigger. It captures the two pointers by value, so the caller's
  // `mode` and `filters` must outlive the dialog; in the tests they are locals that live past
  // `settle()`. A modal widget that is not a file dialog is rejected rather than left open.
  whenModal([=](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    if (dialog == nullptr) {
      QMetaObject::invokeMethod(w, "reject");
      return;
    }
    *mode = dialog->acceptMode();
    *filters = dialog->nameFilters();
    // If no child carries that object name, nothing is typed and the dialog is accepted as it
    // stands.
    if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(path);
    QMetaObject::invokeMethod(dialog, "accept");
  });
}

// The file menu must hold exactly four entries in this order. Adding an item means changing the
// indices and the size check below.
TEST_F(StackConfigMenu, OpenAndSaveSitAboveExitWithTheirShortcuts) {
  start();
  auto* file = window.findChild<QMenu*>("mnuFile");
  ASSERT_NE(file, nullptr);
  const QList<QAction*> items = file->actions();
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(items[0]->text(), "Open Stack Configuration...");
  EXPECT_EQ(items[0]->shortcut(), QKeySequence("Ctrl+O"));
  EXPECT_EQ(items[1]->text(), "Save Stack Configuration...");
  EXPECT_EQ(items[1]->shortcut(), QKeySequence("Ctrl+S"));
  EXPECT_TRUE(items[2]->isSeparator());
  // This compares the same QAction object that the window keeps for `ui.mnuExit`, not merely an
  // entry with equal text.
  EXPECT_EQ(items[3], window.actionFor(ui.mnuExit));
  EXPECT_EQ(items[3]->text(), "&Exit");

  // The menu pops up just below the menu bar. `processEvents` lets it lay itself out and paint
  // before `grab` takes the picture.
  file->popup(window.mapToGlobal(QPoint(0, window.menuBar()->height())));
  QApplication::processEvents();
  EXPECT_TRUE(file->grab().save(artifact("file-menu.png")));
  // Hidden again so that the popup does not stay open for the tests that follow.
  file->hide();
}

TEST_F(StackConfigMenu, TheDialogsOpenAFileIntoTheWindowAndSaveItAgain) {
  start();
  QFileDialog::AcceptMode mode{};
  QStringList filters;
  // The dialog shows the example file from the source tree. The checks below depend on that file's
  // contents.
  chooseFile(KESTRAV_SOURCE_DIR "/examples/stack-config.json", &mode, &filters);
  window.findChild<QAction*>("mnuOpenStackConfig")->trigger();
  // The file is read through the core thread, so the widgets are only checked after `settle()`.
  settle();
  EXPECT_EQ(mode, QFileDialog::AcceptOpen);
  EXPECT_EQ(filters, QStringList{"Stack configuration (*.json)"});
  EXPECT_TRUE(qobject_cast<QPushButton*>(widget(ui.Command4[2]))->text().endsWith("0x8F"));
  EXPECT_FALSE(widget(ui.Command4[3])->isVisible());
  EXPECT_EQ(qobject_cast<QLineEdit*>(widget(ui.Text2[1]))->text(), "4.200V ");

  const QString saved = QDir::tempPath() + "/kestrav-stack-config-menu-test.json";
  // Removed first, so that a file left over from an earlier run cannot pass the read below.
  QFile::remove(saved);
  chooseFile(saved, &mode, &filters);
  window.findChild<QAction*>("mnuSaveStackConfig")->trigger();
  settle();
  EXPECT_EQ(mode, QFileDialog::AcceptSave);
  const Result<config::StackConfig> back = config::readStackConfigFile(saved.toStdString());
  ASSERT_TRUE(back.ok()) << back.error().text;
  // The saved file is compared with the example after both are parsed, not byte for byte, so
  // differences in layout or key order do not matter.
  EXPECT_EQ(*back, *config::readStackConfigFile(KESTRAV_SOURCE_DIR "/examples/stack-config.json"));
  QFile::remove(saved);
}

}  // namespace
}  // namespace kestrav::test
