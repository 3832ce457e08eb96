/* Added to the linker's default script for Install.exe (-T with INSERT keeps the rest of it).

   In an import library each imported function is a member of its own, and each such member holds
   a word in .idata$7 that points at the library's head member, the one with the import
   descriptor: that reference is how the linker comes to pull the head into the link together
   with the function. Once the members are chosen the word has done its work; nothing in the
   program or in the loader reads it. The default script keeps it all the same: four bytes of
   import section for every imported function. It is dropped here.

   Only those words go: the members that import one function each are named <library>s<five
   digits>.o by dlltool (libkernel32s00135.o, ..._delay_a_s00000.o), while the library's name,
   which the loader does read, is in .idata$7 of its tail member (libkernel32t.o), which stays.
   The import descriptors, name tables, address tables and names are laid out as before. */
SECTIONS
{
  /DISCARD/ : { *:*s[0-9][0-9][0-9][0-9][0-9].o(.idata$7) }
}
INSERT BEFORE .idata;
