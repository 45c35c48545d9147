// The buttons of the profile and output row.
#include "gui/mainwindow/mainForm.h"

#include "gui/mainwindow/fileDialogs.h"
#include "core/base/desktopOpener.h"

#include <QFileInfo>
#include <QLineEdit>

void TMainForm::bbtnBrowserClick() {
    const QString chosen = m_fileDialogs->saveOutputFile(this);
    // A cancel gives an empty string, which leaves the box as it was.
    if (!chosen.isEmpty())
        m_edtOutputFile->setText(chosen);
}

// Opens the file when the box names an existing file; otherwise its folder part if that is an
// existing folder; else does nothing.
void TMainForm::bbtnOpenClick() {
    const QString text = m_edtOutputFile->text();
    if (text.isEmpty())
        return;
    if (QFileInfo(text).isFile()) {
        m_opener->openPath(text);
        return;
    }
    const QString folder = FolderPart(text);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        m_opener->openPath(folder);
}
