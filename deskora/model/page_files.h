#pragma once

// Page files and effect-block files of a show.

#include <string>

// Saves page buffer `page` as <show folder>/<name>.PGE under the root; 0 when refused for
// lack of disk space, else 1.
int PageFile_Save(int page, int root, const std::string& show, const std::string& name);

// The effect states of page buffer `page`, written to or read from the stream at path.
void PageFile_WriteFx(const std::string& path, int page);
void PageFile_ReadFx(const std::string& path, int page);

// The plug-in of an effect slot back to its default context.
void PageFx_Reset(int rack, int slot);
