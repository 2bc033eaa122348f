// Temporary definitions of routines whose own modules are not built yet.
// One block per owning module; building the module deletes its block.
