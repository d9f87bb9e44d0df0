target_sources(quillet_testsupport PRIVATE support/TestDatabase.h support/TestDatabase.cpp)
# Every test that may create a database waits for the template.
add_dependencies(quillet_testsupport quillet_template_db)
