// The picture helper: decodes outside picture files for the program, one at a time, under
// the limits the program's picture helpers set (framework/media/PictureHelperService.h).
#include "framework/media/PictureHelperService.h"

int main(int argc, char** argv) { return fw::PictureHelperService::Main(argc, argv); }
