#pragma once
// Fills the page renderer's table of hooks (sheets/document/page_renderer.h)
// with the services of the layers above it. Called where the program, the
// tests and the benchmarks start: the table must not depend on a static
// initialiser that the linker may drop.
namespace PrinterModule {
void InstallPageRendererServices();
} // namespace PrinterModule
