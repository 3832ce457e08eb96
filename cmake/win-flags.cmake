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
# Install.exe's own code (its sources, qlcore and qlwin32) also passes call arguments with push
# instead of storing them into an outgoing area reserved in each frame: about 4.8 KB less code.
# GCC reserves that area whenever it may have to probe the stack, which it does for a frame of
# more than 4,000 bytes (a frame that large could step over the stack's guard page); without the
# probes it may push. QL_FRAME_GUARD keeps that safe: a link of code built so fails when any of
# its functions has a frame of more than 4,000 bytes, so no function of it ever needs a probe;
# and that code has no stack of variable size (a variable-length array, alloca) to probe either.
set(QL_PUSH_ARGS_FLAGS -mno-stack-arg-probe -mno-accumulate-outgoing-args -Werror=vla -Werror=alloca)
set(QL_FRAME_GUARD -Werror=frame-larger-than=4000)
