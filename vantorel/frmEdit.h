#pragma once
// TEditForm: the title editor. Year and publisher of one game-list title, its cover (file,
// link, image search, delete) and its screenshots (add, delete, reorder, open). Every file
// change takes effect at once; "Отмена" only skips saving year and publisher.
#include "browse/ListModel.h"
#include "metadata/Artwork.h"

#include <QDialog>
#include <QSet>
#include <QStringList>
#include <memory>

class TMainForm;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// What the title editor asks of the main window; the window implements it. Rows are rows of
// the game list, columns are found by their captions.
class TTitleHost {
public:
    virtual ~TTitleHost() = default;
    virtual TListRow Row(int row) const = 0;
    // The row's text in the column of that caption; empty when the list has no such column.
    virtual QString Cell(int row, const QString &caption) const = 0;
    // Refreshes the row's text in the column of that caption (none such: nothing).
    virtual void SetCell(int row, const QString &caption, const QString &text) = 0;
    // The title's pictures shown again in the window: its cover, or its screenshots.
    virtual void ShowPictures(const QString &code, const QString &name, bool cover) = 0;
    // Deletes the row's cover as the window's command does.
    virtual void DeleteCover(int row) = 0;
    // The year the main list is filtered by ("Все" or empty: none).
    virtual QString YearShown() const = 0;
    // Quality and smoothing of the stored pictures.
    virtual JpegOptions ArtOptions() const = 0;
};

class TEditForm : public QDialog {
    Q_OBJECT
public:
    // The editor of game-list row `row` of the main window (archive view).
    TEditForm(TMainForm *main, int row);
    TEditForm(std::unique_ptr<TTitleHost> host, QWidget *parent, int row);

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

    std::unique_ptr<TTitleHost> host_;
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
