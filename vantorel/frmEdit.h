#pragma once
// TEditForm: the title editor. Year and publisher of one game-list title, its cover (file,
// link, image search, delete) and its screenshots (add, delete, reorder, open). Every file
// change takes effect at once; "Отмена" only skips saving year and publisher.
#include <QDialog>
#include <QSet>
#include <QStringList>

class TMainForm;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class TEditForm : public QDialog {
    Q_OBJECT
public:
    // The editor of game-list row `row` of the main window (archive view).
    TEditForm(TMainForm *main, int row);

    void btnClick(QPushButton *button); // by the button's tag
    void btnArtHTTPClick();
    void ShowScrEdit();
    // Screenshot items ordered by the number in their captions.
    bool lvScrCompare(const QString &a, const QString &b) const;

    QString coverPath() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void FormClose();
    void FillPublishers();
    void CoverStored();
    // A chosen picture file, copied into TEMP first so that converting it never renames the user's file.
    QString StageChosenFile(const QString &file) const;
    QStringList ListedFiles() const;
    QSet<int> SelectedRows() const;
    void RefreshScreenshots(int selectNumber = -1);

    TMainForm *f_;
    int row_;
    int platform_ = 0;
    QString id_, code_, name_;
    bool closed_ = false;

    QGroupBox *grpArt = nullptr, *grpInfo = nullptr, *grpScr = nullptr;
    QPushButton *btnArtGoogle = nullptr, *btnArt = nullptr, *btnArtHTTP = nullptr, *btnPaste = nullptr,
                *btnKillArt = nullptr;
    QLineEdit *edtArtHTTP = nullptr, *edtName = nullptr, *edtYear = nullptr;
    QComboBox *cbbPublisher = nullptr;
    QPushButton *btnSave = nullptr, *btnCancel = nullptr;
    QListWidget *lvScr = nullptr;
    QPushButton *btnScrKill = nullptr, *btnScrAdd = nullptr, *btnScrLeft = nullptr, *btnScrRight = nullptr,
                *btnScrShow = nullptr;
};
