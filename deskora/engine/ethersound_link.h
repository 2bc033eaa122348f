#pragma once

// The EtherSound link of the engine.

// Puts the four core connection states to none.
void EsLink_ClearCoreConnections();
