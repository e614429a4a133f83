# Links with mold when it is installed: the test programs are many and large,
# and mold links them several times faster than the system's linker.
find_program(TALVOR_MOLD ld.mold)
if(TALVOR_MOLD)
    add_link_options(-fuse-ld=mold)
endif()
