#pragma once
// The strip, bus and mix fields of a page and its three routing matrices. Reached through
// Page_Access with sections 0, 1 and 2; routing cells are field 23 with sub1 = the strip of
// the column and sub2 = the routing code.
#include <cstdint>

#include "deskora/model/param.h"
#include "deskora/model/page_record.h"

int Page_AccessStrip(AccessMode mode, int page, int strip, PageField field, int sub1, int sub2, int value);
int Page_AccessBus(AccessMode mode, int page, int bus, PageField field, int sub1, int sub2, int value);
int Page_AccessMix(AccessMode mode, int page, int mix, PageField field, int sub1, int sub2, int value);
uint8_t Page_AccessStripRoute(AccessMode mode, int page, int from, int to, int code, int value);
uint8_t Page_AccessBusRoute(AccessMode mode, int page, int bus, int strip, int code, int value);
uint8_t Page_AccessMixRoute(AccessMode mode, int page, int mix, int strip, int code, int value);

// Codes 13 and 14 of a strip cell, carried to the strip's own buses or mixes; answers the
// OR of their values before the writes.
uint8_t Route_StripObjectFlags(AccessMode mode, int page, int strip, int to, int value, int code);
// After a strip-level connection, carries it to the strip's own buses or mixes.
void Route_SyncOwnedObjects(int page, int strip, int to, int value);
// After a bus or mix connection, carries it to the owner strip.
void Route_SyncOwnerStrip(int page, int object, int section, int count, int strip, int value);
