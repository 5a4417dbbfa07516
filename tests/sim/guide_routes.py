"""The marketplace addresses of the page authors' guide (docs/page-api.md),
whose examples run against this simulator:

    /item?id=N                  an item page in GBK, titled "商品 N"
    /trade/list.json  (POST)    the buyer's orders, as JSON
"""

import html
import json

from marketplace import route

ITEM_PAGE = "<html><head><meta charset=\"gbk\"><title>商品 %s</title></head><body><h1>商品 %s</h1></body></html>"
ORDERS = {"orders": [{"id": 7, "total": "128.00"}]}


@route("/item")
def item(request):
    number = html.escape(request.arg("id", "1"))
    request.send(200, (ITEM_PAGE % (number, number)).encode("gbk", "replace"), "text/html; charset=GBK")


@route("/trade/list.json")
def trade_list(request):
    request.send(200, json.dumps(ORDERS), "application/json")
