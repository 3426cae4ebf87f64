#pragma once
// "Проверка по DAT": per platform the DAT files (chosen through the file question, remembered
// in the profile) with their header names, a run that can be stopped, the rename to the DAT's
// names and its undo. The run itself is TDatCheckRun.
#include "verify/DatCheckRun.h"

#include <QDialog>
#include <QMap>

class QLabel;
class QPushButton;
class QGridLayout;

class TfrmDatCheck : public QDialog {
    Q_OBJECT
public:
    // platforms: the rows offered (the platforms with titles in the catalog).
    explicit TfrmDatCheck(const QVector<int> &platforms, QWidget *parent = nullptr, TTitleSource titles = {});
    ~TfrmDatCheck() override;

    bool Running() const { return run_ != nullptr; }
    // A run has changed the stored verdicts or names: the game list is stale.
    bool Changed() const { return changed_; }
    const std::vector<TDatPlatformResult> &LastResults() const { return results_; }

protected:
    void reject() override;

private:
    void AddRow(int platform);
    void ShowDats(int platform);
    void ChooseDats(int platform);
    void ClearDats(int platform);
    void RunClick();
    void StopClick();
    void RenameClick();
    void UndoClick();
    void Finished(const std::vector<TDatPlatformResult> &results, bool stopped);
    void Busy(bool on);
    int CurrentPlatform() const;
    void Stop();

    QGridLayout *grid_ = nullptr;
    QMap<int, QLabel *> names_;
    QPushButton *run_btn_ = nullptr, *stop_btn_ = nullptr, *rename_btn_ = nullptr, *undo_btn_ = nullptr;
    QLabel *result_ = nullptr;
    QVector<int> platforms_;
    TDatCheckRun *run_ = nullptr;
    TTitleSource titles_;
    std::vector<TDatPlatformResult> results_;
    bool changed_ = false;
};
