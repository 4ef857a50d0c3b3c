// The script of the feed pages. Every action is asked of the program by going to a command
// address of the pqfeed scheme, which the program takes and never follows:
//   pqfeed://page?navigatetype=1&pagetype=<1-4>&<key>=<value percent-encoded>...
function feedCommand(pageType, keys) {
  var link = 'pqfeed://page?navigatetype=1&pagetype=' + pageType;
  for (var i = 0; i < keys.length; ++i) {
    link += '&' + keys[i][0];
    if (keys[i][1] !== undefined && keys[i][1] !== '') link += '=' + encodeURIComponent(keys[i][1]);
  }
  window.location.href = link;
}
function donothing() {}
function loadMore(pageType) { feedCommand(pageType, [['LoadMore']]); }

// The personal page's search box.
var searchHint = '查找动态...';
function setcontent() {
  var box = document.getElementById('discuss');
  if (box) box.value = '';
  feedCommand(4, [['clearsearch']]);
}
function setcontent2() {
  var box = document.getElementById('discuss');
  if (box && box.value === '') box.value = searchHint;
}
function setcontent3(text) {
  var box = document.getElementById('discuss');
  if (box) box.value = text;
}
function getcontent() {
  var box = document.getElementById('discuss');
  if (!box || box.value === searchHint) return;
  feedCommand(4, [['search', box.value]]);
}
function keydownevent() { getcontent(); }
function test() {
  var box = document.getElementById('discuss');
  if (box) box.onfocus = function () { if (box.value === searchHint) box.value = ''; };
}

// The detail page.
function detailValue(id) {
  var element = document.getElementById(id);
  return element ? element.value : '';
}
function docomment() {
  feedCommand(3, [['subtype', '3'], ['dongtaiid', detailValue('dtid')],
                  ['text', detailValue('commenttext')]]);
}
function doreply(commentId, replyId, text) {
  feedCommand(3, [['subtype', '1'], ['dongtaiid', detailValue('dtid')], ['replyid', replyId],
                  ['commentid', commentId], ['text', text]]);
}
function doforward() {
  // The user's own item cannot be forwarded: its forward button is disabled.
  var button = document.getElementById('transmit');
  if (button && button.getAttribute('disabled') === 'true') return;
  var forwardId = detailValue('forwardid'), sourceId = detailValue('sourcedtid');
  var isForward = sourceId !== '' && sourceId !== '0';
  feedCommand(3, [['subtype', '4'], ['dongtaiid', detailValue('dtid')],
                  ['userid', isForward ? forwardId : detailValue('userid')],
                  ['sourceid', isForward ? sourceId : detailValue('dtid')],
                  ['forwardid', forwardId], ['text', detailValue('forwardtext')]]);
}
function delforwardcon() {
  var box = document.getElementById('forwardtext');
  if (box) box.value = '';
}
function dozan(anchor) {
  if (anchor.id === 'zan_hui') {
    feedCommand(3, [['subtype', '7'], ['commentid', anchor.getAttribute('name')]]);
  } else {
    feedCommand(1, [['addgood', detailValue('dtid')]]);
  }
}
function dodelete() { feedCommand(3, [['subtype', '5'], ['dongtaiid', detailValue('dtid')]]); }
function getimgsrc(image) {
  var pictures = document.querySelectorAll('.pictures img');
  var names = [], index = 0;
  for (var i = 0; i < pictures.length; ++i) {
    names.push(pictures[i].id);
    if (pictures[i] === image || pictures[i] === image.firstChild) index = i;
  }
  feedCommand(3, [['subtype', '8'], ['index', String(index)], ['imgname', names.join(',')]]);
}
