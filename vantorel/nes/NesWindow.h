#pragma once
// NES pieces of the main window.
class QComboBox;

// Refills the NES filter lists from the catalog: "Все" first, then PRG and CHR
// sizes in numeric order, and "UNKNOWN", "UNIF" and the mapper names.
void FillNesFilterLists(QComboBox *mapper, QComboBox *prg, QComboBox *chr);
