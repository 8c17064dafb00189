#pragma once
// Face marks: the table, applying and storing them, and the face edit list.
#include "model3d/store/face_edits.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/face_marks.h"
