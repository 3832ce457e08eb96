# Compiler flags of the product's Windows build, shared with the benchmarks so that what they
# measure is compiled the way the product is.
set(QL_SIZE_FLAGS -Os -ffunction-sections -fdata-sections -fno-exceptions -fno-rtti
    -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fomit-frame-pointer)
