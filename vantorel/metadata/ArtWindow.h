// What the picture steps read from the window's options, shared by the window, the title
// editor and the catalog-cover worker's starter.
#pragma once

#include "metadata/Artwork.h"

class TMainForm;

// Quality (edtImgLvlCompress) and smoothing (chkImgSmooth) of stored JPEGs.
JpegOptions ArtJpegOptions(const TMainForm *f);

// Web pages and files open through OpenInBrowser (tests replace it with SetUrlOpener).
#include "shell/Browser.h"
