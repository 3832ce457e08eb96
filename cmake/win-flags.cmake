# Compiler flags of the product's Windows build, shared with the benchmarks so that what they
# measure is compiled the way the product is. The last two keep to what 32-bit Windows itself
# promises (a 4-byte aligned stack, data aligned as its type needs) instead of padding for vector
# code the program does not have; together they keep Install.exe within 64 KiB. -Oz makes the
# smallest code GCC can (280 bytes less than -Os here); the unscrambling loop comes out the same.
# -Oz still inlines small functions and turns switches into jump tables; without either the
# program is 244 bytes smaller (a table's every entry is an address, and so also a relocation),
# and the unscrambling loop is again the same.
set(QL_SIZE_FLAGS -Oz -ffunction-sections -fdata-sections -fno-exceptions -fno-rtti
    -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fomit-frame-pointer
    -mpreferred-stack-boundary=2 -malign-data=abi -fno-inline-small-functions -fno-jump-tables)
